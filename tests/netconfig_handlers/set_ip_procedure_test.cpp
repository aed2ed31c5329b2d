// The IP reset's sequence on a virtual clock: the order of the computer's address changes, ARP
// work, connections, sends, waits and boxes, against the real main window's controls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/netconfig_handlers/procedure_fixture.h"
#include "tillora/protocol/NetConfig.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/NetconfigHandlers.h"

using namespace tillora;

namespace nctest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// US ESC US 03 04 05 06 DLE, then the built-in guard "TQ-NETCFG-GUARD1".
const std::string kPreamble =
    "send 1F1B1F0304050610"
    "54512D4E45544346472D475541524431";
// Sends are recorded as hex, so the text is expected as raw bytes; the same bytes are expected
// whichever interface language is active.
const std::string kConfirmation = "send D6D8C9E84950B3C9B9A62E2E2E2E2E2E2E2E2E21";
const std::string kSuccessBox = "box SUCCESS|Reset IP successfully!";
// Boxes are compared as whole strings, so the two spaces before "printer's" belong to the expected
// text.
const std::string kResetFailedBox =
    "box Error|Reset IP failed!\n\nCheck the  printer's type is correct or not!";

// Each test sets up the address controls and the endpoints in link.answering, calls Run, then
// compares the event log with the expected sequence. The log is one list, so it also proves the
// order between address changes, sends, waits and boxes.
class SetIpTest : public ProcedureTest {
 protected:
  // The model picks the dialect. In the sequences below, kLongModel connects on port 9100 and
  // sends a preamble before its command, while the short models log "port 4000" first and send the
  // command alone.
  void Run(const std::string& model) {
    dlg.m_model = model;
    RunSetIp(dlg, host, link, clock);
  }
  // Samples both buttons while the box is being shown. After Run returns they are enabled again,
  // so this is where the disabled state can be seen.
  void OnBox(const dk::MessageRecord&) override {
    buttonsAtBox = {dlg.IsDlgItemEnabled(IDC_CONNECT_TEST), dlg.IsDlgItemEnabled(IDC_SET_IP)};
  }
  // rfind with position 0 matches only at the start of the string, so this is a prefix test that
  // catches an address change to whatever address.
  bool AnyAddressChange() const {
    for (const auto& e : events)
      if (e.rfind("set-", 0) == 0) return true;
    return false;
  }
  // Starts as enabled, so a run that shows no box cannot pass a check for disabled buttons.
  std::pair<bool, bool> buttonsAtBox{true, true};
};

TEST_F(SetIpTest, BothControlsBlankSeeksTheDefaultAddressAndDerivesTheNewOne) {
  // Only endpoints listed here accept a connection. The printer has to be listed at its old and
  // its new address, because the procedure connects again to confirm the reset.
  link.answering = {"192.168.123.100:9100", "10.1.2.253:9100"};
  Run(kLongModel);
  EXPECT_THAT(events, ElementsAreArray(Seq{
                          "flush-own-arp",
                          "set-value 192.168.123.113",
                          "sleep 10",
                          "connect-address 192.168.123.100:9100",
                          kPreamble,
                          "sleep 200",
                          "send 1F1B1F910049500A0102FD",
                          "close",
                          "set-value 10.1.2.30",  // given back right after the command
                          "sleep 200",
                          "find-arp 0.0.0.0",
                          "sleep 1000",
                          "connect-address 10.1.2.253:9100",
                          "sleep 20",
                          kConfirmation,
                          "close",
                          kSuccessBox,
                      }));
  // A confirmed reset writes the new address into the printer control, although that control was
  // blank at the start.
  EXPECT_EQ(AddressOf(IDC_PRINTER_IP), Addr(10, 1, 2, 253));
  EXPECT_EQ(boxes.at(0).icon, dk::Icon::Information);
}

TEST_F(SetIpTest, TypedAddressInsideTheSubnetNeverMovesTheComputer) {
  SetAddress(IDC_PRINTER_IP, Addr(10, 1, 2, 40));
  SetAddress(IDC_NEW_IP, Addr(10, 1, 2, 41));
  // The value stored for the printer's old address comes back in the log as "flush-if 7": a
  // neighbour row that is found leads to a flush. Tests without a row show find-arp with no flush
  // after it.
  host.arpRows[Addr(10, 1, 2, 40)] = 7;
  link.answering = {"10.1.2.40:4000", "10.1.2.41:4000"};
  Run(kShortModel);
  EXPECT_THAT(events, ElementsAreArray(Seq{
                          "port 4000",
                          "flush-own-arp",
                          "connect-address 10.1.2.40:4000",
                          "sleep 200",  // no preamble on the short form
                          "send 1B1F220A010229",
                          "close",
                          "sleep 200",
                          "find-arp 10.1.2.40",
                          "flush-if 7",
                          "sleep 6000",
                          "connect-address 10.1.2.41:4000",
                          "sleep 20",
                          kConfirmation,
                          "close",
                          kSuccessBox,
                      }));
  EXPECT_FALSE(AnyAddressChange());
  EXPECT_EQ(AddressOf(IDC_PRINTER_IP), Addr(10, 1, 2, 41));
}

TEST_F(SetIpTest, TypedAddressOutsideTheSubnetGetsTheComputerNextToIt) {
  SetAddress(IDC_PRINTER_IP, Addr(192, 168, 5, 7));
  link.answering = {"192.168.5.7:9100", "10.1.2.253:9100"};
  Run(kLongModel);
  EXPECT_THAT(events, ElementsAreArray(Seq{
                          "flush-own-arp",
                          "set-value 192.168.5.8",
                          "sleep 1000",
                          "connect-address 192.168.5.7:9100",
                          kPreamble,
                          "sleep 200",
                          "send 1F1B1F910049500A0102FD",
                          "close",
                          "set-value 10.1.2.30",
                          "sleep 200",
                          "find-arp 192.168.5.7",
                          "sleep 1000",
                          "connect-address 10.1.2.253:9100",
                          "sleep 20",
                          kConfirmation,
                          "close",
                          kSuccessBox,
                      }));
}

TEST_F(SetIpTest, TheComputerTakesTheAddressAfterThePrintersAsA32BitIncrement) {
  const struct {
    std::uint32_t printer;
    const char* temporary;
  } cases[] = {
      {Addr(192, 168, 5, 7), "set-value 192.168.5.8"},
      {Addr(192, 168, 5, 255), "set-value 192.168.6.0"},
      {Addr(10, 0, 255, 255), "set-value 10.1.0.0"},
      // After .254 comes the broadcast address of the /24: no connection leaves from it.
      {Addr(192, 168, 5, 254), "set-value 192.168.5.253"},
  };
  for (const auto& c : cases) {
    events.clear();
    SetAddress(IDC_PRINTER_IP, c.printer);
    Run(kLongModel);
    // Nothing answers in this test, so each run ends in failure; only the start of the log
    // matters. Entry 0 is the ARP flush, entry 1 the temporary address and entry 2 the wait after
    // it.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[1], c.temporary) << Dotted(c.printer);
    EXPECT_EQ(events[2], "sleep 1000");
  }
}

TEST_F(SetIpTest, TypedAddressSilentFallsBackToTheDefaultAddress) {
  SetAddress(IDC_PRINTER_IP, Addr(10, 1, 2, 40));
  link.answering = {"192.168.123.100:4000", "10.1.2.253:4000"};
  Run(kOtherShortModel);
  EXPECT_THAT(events, ElementsAreArray(Seq{
                          "port 4000",
                          "flush-own-arp",
                          "connect-address 10.1.2.40:4000",
                          "set-value 192.168.123.254",
                          "sleep 200",
                          "connect-address 192.168.123.100:4000",
                          "sleep 200",
                          "send 1B1F220A0102FD",
                          "close",
                          "set-value 10.1.2.30",  // reached with a temporary address: given back
                          "sleep 200",
                          "find-arp 10.1.2.40",
                          "sleep 6000",
                          "connect-address 10.1.2.253:4000",
                          "sleep 20",
                          kConfirmation,
                          "close",
                          kSuccessBox,
                      }));
}

TEST_F(SetIpTest, NoPrinterAnywhereRestoresTheComputerAndSendsNothing) {
  // Typed address outside the subnet: both temporary addresses are tried, then the own one.
  SetAddress(IDC_PRINTER_IP, Addr(192, 168, 5, 7));
  // No endpoint was listed as answering, so the typed address and the default one both fail. The
  // computer's own address must be back before the box appears.
  Run(kLongModel);
  EXPECT_THAT(events,
              ElementsAreArray(Seq{
                  "flush-own-arp",
                  "set-value 192.168.5.8",
                  "sleep 1000",
                  "connect-address 192.168.5.7:9100",
                  "set-value 192.168.123.254",
                  "sleep 200",
                  "connect-address 192.168.123.100:9100",
                  "set-value 10.1.2.30",
                  "box Error|Connect failed!Make sure the printer's IP and type is correct!",
              }));
  // A failed search leaves the typed address in place for another attempt.
  EXPECT_EQ(AddressOf(IDC_PRINTER_IP), Addr(192, 168, 5, 7));

  // Control IDC_PRINTER_IP blank.
  events.clear();
  // With the control blank there is only the default address to try, and the box drops the hint
  // about checking the printer's IP.
  Ctrl(IDC_PRINTER_IP).ClearAddress();
  Run(kLongModel);
  EXPECT_THAT(events, ElementsAreArray(Seq{
                          "flush-own-arp",
                          "set-value 192.168.123.113",
                          "sleep 10",
                          "connect-address 192.168.123.100:9100",
                          "set-value 10.1.2.30",
                          "box Error|Connect failed!",
                      }));
  // Neither run's sends were cleared, so this covers both of them.
  EXPECT_TRUE(link.sent.empty());
  // The boxes were not cleared between the runs either, so index 1 is the box of the second run.
  EXPECT_EQ(boxes.at(1).icon, dk::Icon::Stop);
}

TEST_F(SetIpTest, NewAddressOutsideTheSubnetMovesTheComputerThereAndBackWhateverTheOutcome) {
  for (bool answers : {true, false}) {
    events.clear();
    // Set again in each pass, because a confirmed reset replaces the content of this control with
    // 172.16.0.9.
    SetAddress(IDC_PRINTER_IP, Addr(10, 1, 2, 40));
    SetAddress(IDC_NEW_IP, Addr(172, 16, 0, 9));
    link.answering = {"10.1.2.40:9100"};
    // The passes differ only in whether the printer answers at the new address, so the sequence up
    // to that connection is shared.
    if (answers) link.answering.insert("172.16.0.9:9100");
    Run(kLongModel);
    std::vector<std::string> expected = {
        "flush-own-arp",
        "connect-address 10.1.2.40:9100",
        kPreamble,
        "sleep 200",
        "send 1F1B1F91004950AC100009",
        "close",
        "set-value 172.16.0.10",
        "sleep 200",
        "find-arp 10.1.2.40",
        "sleep 1000",
        "connect-address 172.16.0.9:9100",
    };
    if (answers) {
      // The temporary address carries the connection: it goes only once the text is out.
      expected.insert(expected.end(),
                      {"sleep 20", kConfirmation, "close", "set-value 10.1.2.30", kSuccessBox});
    } else {
      // Without a connection there is nothing to close, yet the computer's address is still
      // restored before the box is shown.
      expected.insert(expected.end(), {"set-value 10.1.2.30", kResetFailedBox});
    }
    EXPECT_THAT(events, ElementsAreArray(expected)) << "answers " << answers;
    // Control IDC_PRINTER_IP shows the new address only after a confirmed reset.
    EXPECT_EQ(AddressOf(IDC_PRINTER_IP), answers ? Addr(172, 16, 0, 9) : Addr(10, 1, 2, 40));
  }
}

TEST_F(SetIpTest, NewAddressEndingIn255TakesTheComputerToTheOneBefore) {
  SetAddress(IDC_PRINTER_IP, Addr(10, 1, 2, 40));
  SetAddress(IDC_NEW_IP, Addr(172, 16, 0, 255));
  link.answering = {"10.1.2.40:9100"};
  Run(kLongModel);
  EXPECT_THAT(events, Contains("set-value 172.16.0.254"));
  // Guards against the last octet being raised on its own, which would turn 255 into 256.
  EXPECT_THAT(events, Not(Contains(HasSubstr("172.16.0.256"))));
  EXPECT_EQ(events.back(), kResetFailedBox);
  // The restore has to come directly before the failure box.
  EXPECT_EQ(events[events.size() - 2], "set-value 10.1.2.30");
}

TEST_F(SetIpTest, NewAddressEndingIn254TakesTheComputerToTheOneBeforeNotTheBroadcast) {
  SetAddress(IDC_PRINTER_IP, Addr(10, 1, 2, 40));
  SetAddress(IDC_NEW_IP, Addr(172, 16, 0, 254));
  link.answering = {"10.1.2.40:9100", "172.16.0.254:9100"};
  Run(kLongModel);
  EXPECT_THAT(events, Contains("set-value 172.16.0.253"));
  EXPECT_THAT(events, Not(Contains("set-value 172.16.0.255")));
  EXPECT_EQ(events.back(), kSuccessBox);
}

TEST_F(SetIpTest, EveryConnectionEndsBeforeTheAddressItCameFromIsGivenBack) {
  // Reached from a temporary address, new address outside: each give-back follows a close.
  SetAddress(IDC_PRINTER_IP, Addr(192, 168, 5, 7));
  SetAddress(IDC_NEW_IP, Addr(172, 16, 0, 9));
  link.answering = {"192.168.5.7:9100", "172.16.0.9:9100"};
  Run(kLongModel);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const bool changes = events[i].rfind("set-value 10.1.2.30", 0) == 0 ||
                         events[i].rfind("set-value 172.16.0.10", 0) == 0;
    if (!changes) continue;
    // Keeps the index i - 1 below from wrapping around, as i is unsigned.
    ASSERT_GT(i, 0u);
    EXPECT_EQ(events[i - 1], "close") << "before " << events[i];
  }
  EXPECT_THAT(events, Not(Contains(StartsWith("send-unconnected"))));
  EXPECT_EQ(events.back(), kSuccessBox);
}

// The printer answers at its new address, so the failed restore is the only thing that keeps this
// run from success. The error box takes the place of the success box and passes on the host's own
// message.
TEST_F(SetIpTest, AGiveBackThatFailsIsShownAndNeverFollowedBySuccess) {
  host.giveBackError = "removing the temporary address 172.16.0.10: Operation not permitted";
  SetAddress(IDC_PRINTER_IP, Addr(10, 1, 2, 40));
  SetAddress(IDC_NEW_IP, Addr(172, 16, 0, 9));
  link.answering = {"10.1.2.40:9100", "172.16.0.9:9100"};
  Run(kLongModel);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Error");
  EXPECT_EQ(boxes[0].icon, dk::Icon::Stop);
  EXPECT_THAT(boxes[0].text, HasSubstr("could not be removed"));
  EXPECT_THAT(boxes[0].text, HasSubstr(host.giveBackError));
  EXPECT_THAT(events, Not(Contains(kSuccessBox)));
  // Control IDC_PRINTER_IP keeps the old address: the reset is not reported as done.
  EXPECT_EQ(AddressOf(IDC_PRINTER_IP), Addr(10, 1, 2, 40));
}

// The right is tested before the first step: even the ARP flush that opens the other sequences is
// missing from the log. Both endpoints answer, so an unreachable printer cannot be the cause.
TEST_F(SetIpTest, WithoutTheRightNothingIsChangedOrSentAndTheBoxSaysWhy) {
  host.mayChange = false;
  for (int language : {0, 1}) {
    SetCurrentLanguage(language ? Language::English : Language::SimplifiedChinese);
    events.clear();
    boxes.clear();
    SetAddress(IDC_PRINTER_IP, Addr(192, 168, 5, 7));
    link.answering = {"192.168.5.7:9100", "10.1.2.253:9100"};
    Run(kLongModel);
    ASSERT_EQ(events.size(), 1u) << events.at(0);  // the box, nothing before it
    EXPECT_EQ(boxes.at(0).title, "Error");
    EXPECT_EQ(boxes[0].icon, dk::Icon::Stop);
    EXPECT_THAT(boxes[0].text, HasSubstr("CAP_NET_ADMIN"));
    EXPECT_THAT(boxes[0].text, HasSubstr("\"Rights for the network configuration\""));
    EXPECT_THAT(boxes[0].text, HasSubstr(language ? "Nothing was changed" : "未做任何更改"));
    EXPECT_TRUE(dlg.IsDlgItemEnabled(IDC_SET_IP));
  }
}

// A blank octet counts as zero once another octet is filled: 10, 1, blank, 7 goes out as 0A010007,
// which is 10.1.0.7. Four typed zeros are an address as well and do not trigger the derivation
// that a wholly blank control does.
TEST_F(SetIpTest, NewAddressFieldsGoOutAsNumbersBlankAndZeroIncluded) {
  const struct {
    std::optional<int> f[4];
    const char* longForm;
    const char* confirmAt;
  } cases[] = {
      {{10, 1, std::nullopt, 7}, "send 1F1B1F910049500A010007", "connect-address 10.1.0.7:9100"},
      {{10, 0, 0, 0}, "send 1F1B1F910049500A000000", "connect-address 10.0.0.0:9100"},
      {{0, 0, 0, 0},
       "send 1F1B1F91004950"
       "00000000",
       "connect-address 0.0.0.0:9100"},
  };
  for (const auto& c : cases) {
    events.clear();
    link.sent.clear();
    SetAddress(IDC_PRINTER_IP, Addr(10, 1, 2, 40));
    SetFields(IDC_NEW_IP, c.f[0], c.f[1], c.f[2], c.f[3]);
    link.answering = {"10.1.2.40:9100"};
    Run(kLongModel);
    // The printer answers only at its old address, so two sends are expected: the preamble and the
    // command. The confirmation text is never reached.
    ASSERT_EQ(link.sent.size(), 2u);
    // Seven fixed bytes plus the four address octets.
    EXPECT_EQ(link.sent[1].size(), 11u);
    EXPECT_THAT(events, Contains(c.longForm));
    EXPECT_THAT(events, Contains(c.confirmAt));
    EXPECT_THAT(events, Not(Contains(StartsWith("box WARNING"))));
  }
}

TEST_F(SetIpTest, DerivedAddressIsUsedEvenWhenItIsTheComputersOwn) {
  host.own = Addr(10, 1, 2, 253);
  link.answering = {"192.168.123.100:9100", "10.1.2.253:9100"};
  Run(kLongModel);
  EXPECT_THAT(events, Contains("send 1F1B1F910049500A0102FD"));
  EXPECT_THAT(events, Contains("connect-address 10.1.2.253:9100"));
  EXPECT_EQ(events.back(), kSuccessBox);
}

TEST_F(SetIpTest, BoxesInBothLanguagesAndThePrinterAlwaysGetsTheChineseText) {
  // Each case prepares the controls and the answering endpoints through arrange, and is run once
  // per language with its own expected text.
  struct Case {
    const char* name;
    std::function<void(SetIpTest&)> arrange;
    std::string title, chinese, english;
  };
  const Case cases[] = {
      {"blank, no printer", [](SetIpTest&) {}, "Error", "连接失败!", "Connect failed!"},
      {"typed, no printer", [](SetIpTest& t) { t.SetAddress(IDC_PRINTER_IP, Addr(10, 1, 2, 40)); },
       "Error", "连接失败!请检查打印机IP或者型号选择是否正确!",
       "Connect failed!Make sure the printer's IP and type is correct!"},
      {"no answer at the new address",
       [](SetIpTest& t) { t.link.answering = {"192.168.123.100:9100"}; }, "Error",
       "重设IP失败!\n\n请检查打印机型号是否选择正确!",
       "Reset IP failed!\n\nCheck the  printer's type is correct or not!"},
      {"confirmed",
       [](SetIpTest& t) {
         t.link.answering = {"192.168.123.100:9100", "10.1.2.253:9100"};
       },
       "SUCCESS", "重设IP成功!", "Reset IP successfully!"},
  };
  for (const auto& c : cases) {
    for (int language : {0, 1}) {
      SetCurrentLanguage(language ? Language::English : Language::SimplifiedChinese);
      boxes.clear();
      link.sent.clear();
      link.answering.clear();
      // A confirmed run fills the printer control, so both controls are emptied before arrange.
      // Otherwise the next run would take the typed-address path.
      Ctrl(IDC_PRINTER_IP).ClearAddress();
      Ctrl(IDC_NEW_IP).ClearAddress();
      c.arrange(*this);
      Run(kLongModel);
      ASSERT_EQ(boxes.size(), 1u) << c.name;
      EXPECT_EQ(boxes[0].title, c.title) << c.name;
      EXPECT_EQ(boxes[0].text, language ? c.english : c.chinese) << c.name;
      EXPECT_EQ(boxes[0].icon, c.title == "SUCCESS" ? dk::Icon::Information : dk::Icon::Stop);
      if (c.title == "SUCCESS") {
        // Preamble, command and confirmation text. The third must be the same bytes in both
        // languages, because the printer's text does not follow the interface language.
        ASSERT_EQ(link.sent.size(), 3u);
        EXPECT_EQ(link.sent[2], kResetIpConfirmation) << "language " << language;
      }
    }
  }
}

TEST_F(SetIpTest, ButtonsStayDisabledUntilTheBoxIsClosedAndFocusMoves) {
  link.answering = {"192.168.123.100:9100", "10.1.2.253:9100"};
  std::vector<int> focusWhileWaiting;
  // The hook runs at each wait of the virtual clock, which makes the focus visible in the middle
  // of the procedure.
  clock.onSleep = [&](unsigned) { focusWhileWaiting.push_back(dlg.GetFocusId()); };
  Run(kLongModel);
  EXPECT_EQ(buttonsAtBox, std::make_pair(false, false));
  EXPECT_TRUE(dlg.IsDlgItemEnabled(IDC_CONNECT_TEST));
  EXPECT_TRUE(dlg.IsDlgItemEnabled(IDC_SET_IP));
  // The expected vector copies the recorded length, so the check means that focus was on
  // IDC_CONTENT at each wait. An empty record would pass too, which the next check rules out.
  EXPECT_EQ(focusWhileWaiting, std::vector<int>(focusWhileWaiting.size(), IDC_CONTENT));
  EXPECT_FALSE(focusWhileWaiting.empty());
  EXPECT_EQ(dlg.GetFocusId(), IDC_SET_IP);

  // The same on a failure path.
  buttonsAtBox = {true, true};
  link.answering.clear();
  Run(kShortModel);
  EXPECT_EQ(buttonsAtBox, std::make_pair(false, false));
  EXPECT_TRUE(dlg.IsDlgItemEnabled(IDC_CONNECT_TEST));
  EXPECT_TRUE(dlg.IsDlgItemEnabled(IDC_SET_IP));
  EXPECT_EQ(dlg.GetFocusId(), IDC_SET_IP);
}

// The reset finishes by loading the dialog's members into the controls, so text typed but not yet
// taken into the members is replaced.
TEST_F(SetIpTest, ConfirmedResetPutsTheMembersBackIntoTheFields) {
  dlg.SetDlgItemText(IDC_CONTENT, "typed after the last print");
  dlg.SetDlgItemText(IDC_REPEAT, "7");
  link.answering = {"192.168.123.100:9100", "10.1.2.253:9100"};
  Run(kLongModel);
  ASSERT_EQ(events.back(), kSuccessBox);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_CONTENT), dlg.m_content);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_REPEAT), std::to_string(dlg.m_repeatCount));
  // Shows that the member differs from the typed 7; without this, a control left untouched could
  // pass the check above.
  EXPECT_NE(dlg.GetDlgItemText(IDC_REPEAT), "7");
}

// The guard has to be 16 characters without control characters. "short" has 5 and
// "SEVENTEEN-CHARS!!" has 17, while the value with the tab has the right length and fails on its
// content. The check precedes the ARP flush and the first address change.
TEST_F(SetIpTest, AnUnusableGuardStopsTheLongFormBeforeAnythingHappens) {
  for (const char* value : {"short", "", "SEVENTEEN-CHARS!!", "TAB\tIN-THE-GUARD"}) {
    for (int language : {0, 1}) {
      SetCurrentLanguage(language ? Language::English : Language::SimplifiedChinese);
      events.clear();
      boxes.clear();
      setenv(kConfigGuardVariable, value, 1);
      link.answering = {"192.168.123.100:9100", "10.1.2.253:9100"};
      Run(kLongModel);
      ASSERT_EQ(events.size(), 1u) << '"' << value << '"';  // the box, nothing before it
      EXPECT_EQ(boxes.at(0).title, "Error");
      EXPECT_EQ(boxes.at(0).icon, dk::Icon::Stop);
      EXPECT_THAT(boxes[0].text, HasSubstr("TILLORA_CONFIG_GUARD"));
      EXPECT_THAT(boxes[0].text,
                  HasSubstr(language ? "is not usable: The configuration guard" : "无效: "));
      EXPECT_TRUE(dlg.IsDlgItemEnabled(IDC_SET_IP));
    }
  }
}

TEST_F(SetIpTest, TheGuardSettingIsSentAsSetAndIgnoredByTheShortForm) {
  setenv(kConfigGuardVariable, "Site-7 guard:ok!", 1);
  link.answering = {"192.168.123.100:9100", "10.1.2.253:9100"};
  Run(kLongModel);
  ASSERT_FALSE(link.sent.empty());
  EXPECT_EQ(link.sent[0], BuildConfigPreamble("Site-7 guard:ok!"));
  // The first eight bytes of the preamble are fixed, and the guard follows unchanged. This one has
  // exactly 16 characters, including a space, which is accepted.
  EXPECT_EQ(std::string(link.sent[0].begin() + 8, link.sent[0].end()), "Site-7 guard:ok!");

  // The other models send no preamble, so the setting plays no part there.
  setenv(kConfigGuardVariable, "bad", 1);
  link.sent.clear();
  link.answering = {"192.168.123.100:4000", "10.1.2.253:4000"};
  Run(kShortModel);
  ASSERT_EQ(link.sent.size(), 2u);
  EXPECT_EQ(link.sent[0], (Bytes{0x1B, 0x1F, 0x22, 10, 1, 2, 253}));
  EXPECT_EQ(events.back(), kSuccessBox);
}

// Only the old address answers, so the reset is not confirmed, but the preamble has gone out by
// then and that is all this test reads.
TEST_F(SetIpTest, WithoutTheSettingTheBuiltInGuardGoesOut) {
  link.answering = {"192.168.123.100:9100"};
  Run(kLongModel);
  ASSERT_FALSE(link.sent.empty());
  // Eight fixed bytes plus the 16 characters of the guard.
  EXPECT_EQ(link.sent[0].size(), 24u);
  EXPECT_EQ(std::string(link.sent[0].begin() + 8, link.sent[0].end()),
            std::string(kDefaultConfigGuard));
}

}  // namespace
}  // namespace nctest
