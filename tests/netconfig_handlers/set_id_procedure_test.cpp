// The ID reset's sequence on a virtual clock, against the real main window's controls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/netconfig_handlers/procedure_fixture.h"
#include "tillora/netconfig/Procedures.h"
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
using ::testing::StartsWith;

constexpr std::uint32_t kPrinter = Addr(10, 1, 2, 40);
const std::string kSuccessBox = "box SUCCESS|Reset ID successfully!";
const std::string kTypeBox =
    "box Error|Reset ID failed!\n\nMake sure the printer's type is correct!";
// The title is ERROR here and Error in kTypeBox. The comparison is case-sensitive, so the two
// spellings must stay apart.
const std::string kConnectBox =
    "box ERROR|Connect failed!\nMake sure the IP and type of printer is correct!";

// Calls the procedure directly instead of clicking the button. The event list grows over several
// runs, so a test that compares a second run clears it first.
class SetIdTest : public ProcedureTest {
 protected:
  void SetUp() override {
    // The base has to go first, as it creates the controls that SetAddress writes to.
    ProcedureTest::SetUp();
    SetAddress(IDC_PRINTER_IP, kPrinter);
  }
  void Run(const std::string& model) {
    // Set without the combo box; the procedure picks the command form and the port by this name.
    dlg.m_model = model;
    RunSetId(dlg, host, link, clock);
  }
};

TEST_F(SetIdTest, ShortFormOnTheConfigurationPortThenSixSeconds) {
  SetFields(IDC_NEW_ID, 1, 2, 3, 4);
  // 5 is the interface index and comes back in "flush-if 5". The flush removes the row, so the
  // second find-arp fails and ends the chase.
  host.arpRows[kPrinter] = 5;
  host.idConfirmed = {kPrinter};
  link.answering = {"10.1.2.40:4000"};
  Run(kShortModel);
  EXPECT_THAT(events, ElementsAreArray(Seq{
                          "flush-arp-for 10.1.2.40",
                          "port 4000",
                          "connect-address 10.1.2.40:4000",
                          "sleep 10",
                          "send 1B1F3301020304",
                          "find-arp 10.1.2.40",
                          "flush-if 5",
                          "find-arp 10.1.2.40",
                          "sleep 6000",
                          "connect-address 10.1.2.40:4000",
                          "arp-matches 10.1.2.40 01020304",
                          kSuccessBox,
                      }));
  EXPECT_EQ(boxes.at(0).icon, dk::Icon::Information);
}

TEST_F(SetIdTest, LongFormAfterThePreambleOnThePrintPortThenOneAndAHalfSeconds) {
  SetFields(IDC_NEW_ID, 10, 0, 255, 7);
  host.idConfirmed = {kPrinter};
  link.answering = {"10.1.2.40:9100"};
  Run(kLongModel);
  EXPECT_THAT(events, ElementsAreArray(Seq{
                          "flush-arp-for 10.1.2.40",
                          "connect-address 10.1.2.40:9100",
                          Send(kConfigPreamble),
                          "sleep 10",
                          "send 1F1B1F9100494400CA0A00FF07",
                          "find-arp 10.1.2.40",
                          "sleep 1500",
                          "connect-address 10.1.2.40:9100",
                          "arp-matches 10.1.2.40 0A00FF07",
                          kSuccessBox,
                      }));
  // The preamble and the command go out as two sends: 24 bytes, then 13, of which the last 4 are
  // the ID.
  ASSERT_EQ(link.sent.size(), 2u);
  EXPECT_EQ(link.sent[0].size(), 24u);
  EXPECT_EQ(link.sent[1].size(), 13u);
}

TEST_F(SetIdTest, OutcomeAfterTheWaitDecidesTheBox) {
  SetFields(IDC_NEW_ID, 1, 2, 3, 4);
  // Answers again but its row still shows the old bytes.
  link.answering = {"10.1.2.40:9100"};
  // idConfirmed is empty here, so the second connection succeeds but the row does not match.
  Run(kLongModel);
  EXPECT_EQ(events.back(), kTypeBox);
  EXPECT_EQ(events[events.size() - 2], "arp-matches 10.1.2.40 01020304");

  // Does not answer after the wait: the row is not looked at.
  events.clear();
  int connects = 0;
  link.answering = {"10.1.2.40:9100"};
  // The link goes dead only during the long wait. The first connection and both sends have worked
  // by then, so just the second connection fails.
  clock.onSleep = [&](unsigned ms) {
    if (ms == 1500) link.answering.clear();
  };
  Run(kLongModel);
  // rfind with position 0 is a prefix test, and adding the bool counts the matches. Two are
  // expected, one before the send and one after the wait, with no further try.
  for (const auto& e : events) connects += e.rfind("connect", 0) == 0;
  EXPECT_EQ(connects, 2);
  EXPECT_EQ(events.back(), "box Error|Reset ID failed!");
  EXPECT_THAT(events, ::testing::Not(Contains(StartsWith("arp-matches"))));
}

TEST_F(SetIdTest, ARowThatSurvivesItsFlushIsChasedAtMostFiveTimes) {
  SetFields(IDC_NEW_ID, 1, 2, 3, 4);
  host.arpRows[kPrinter] = 3;
  // The flush reports success but leaves the row, so only the procedure's own limit can end the
  // loop.
  host.stickyRows = true;
  link.answering = {"10.1.2.40:4000"};
  Run(kShortModel);
  const auto from = std::find(events.begin(), events.end(), "send 1B1F3301020304") + 1;
  // Five pairs of find and flush make 10 events, and the wait is the 11th. Ending the slice on the
  // wait shows that nothing looks for the row again after the fifth flush.
  const std::vector<std::string> passes(from, from + 11);
  EXPECT_THAT(passes, ElementsAreArray(Seq{"find-arp 10.1.2.40", "flush-if 3", "find-arp 10.1.2.40",
                                           "flush-if 3", "find-arp 10.1.2.40", "flush-if 3",
                                           "find-arp 10.1.2.40", "flush-if 3", "find-arp 10.1.2.40",
                                           "flush-if 3", "sleep 6000"}));
}

TEST_F(SetIdTest, BlankPrinterAddressIsAnErrorBeforeAnyConnection) {
  Ctrl(IDC_PRINTER_IP).ClearAddress();
  SetFields(IDC_NEW_ID, 1, 2, 3, 4);
  link.answering = {"0.0.0.0:9100"};
  Run(kLongModel);
  EXPECT_THAT(events, ElementsAreArray(Seq{"flush-arp-for 0.0.0.0", kConnectBox}));
  EXPECT_EQ(boxes.at(0).icon, dk::Icon::Stop);
}

TEST_F(SetIdTest, NoConnectionAtThePrinterAddressSendsNothing) {
  SetFields(IDC_NEW_ID, 1, 2, 3, 4);
  Run(kShortModel);
  // Nothing is listed as answering, so the connection is refused. The list ends at the box: no
  // send and no wait follow.
  EXPECT_THAT(events, ElementsAreArray(Seq{"flush-arp-for 10.1.2.40", "port 4000",
                                           "connect-address 10.1.2.40:4000", kConnectBox}));
}

TEST_F(SetIdTest, BlankIdWarnsAfterTheConnectionAndSendsNothing) {
  link.answering = {"10.1.2.40:9100"};
  Run(kLongModel);
  // The new ID was never filled in. The list fixes the order of the checks: the connection is made
  // first, and the missing ID is noticed only then.
  EXPECT_THAT(events,
              ElementsAreArray(Seq{"flush-arp-for 10.1.2.40", "connect-address 10.1.2.40:9100",
                                   "box WARNING|Please enter a complete ID!"}));
  EXPECT_EQ(boxes.at(0).icon, dk::Icon::Exclamation);
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(SetIdTest, PartlyBlankIdReadsItsBlankFieldsAsZero) {
  // 5, blank, blank, 9 becomes 05000009, both in the command and in the later comparison. Only an
  // ID with all four fields blank gets the warning.
  SetFields(IDC_NEW_ID, 5, std::nullopt, std::nullopt, 9);
  link.answering = {"10.1.2.40:4000"};
  Run(kShortModel);
  EXPECT_THAT(events, Contains("send 1B1F3305000009"));
  EXPECT_THAT(events, Contains("arp-matches 10.1.2.40 05000009"));
  EXPECT_THAT(events, ::testing::Not(Contains(StartsWith("box WARNING"))));
}

TEST_F(SetIdTest, ButtonIsDisabledOnlyForTheWaitAndFocusMoves) {
  SetFields(IDC_NEW_ID, 1, 2, 3, 4);
  host.idConfirmed = {kPrinter};
  link.answering = {"10.1.2.40:9100"};
  std::vector<std::pair<unsigned, bool>> enabledDuringSleep;
  clock.onSleep = [&](unsigned ms) {
    enabledDuringSleep.push_back({ms, dlg.IsDlgItemEnabled(IDC_SET_ID)});
  };
  int focusAtBox = -1;
  // This replaces the fixture's own hook, so in this test the boxes reach neither events nor
  // boxes. The start value -1 would remain if no box came up.
  recorder.recorder().onShow = [&](const dk::MessageRecord&) { focusAtBox = dlg.GetFocusId(); };
  Run(kLongModel);
  // The button is still enabled in the 10 ms pause around the send and disabled in the 1500 ms
  // wait.
  EXPECT_EQ(enabledDuringSleep,
            (std::vector<std::pair<unsigned, bool>>{{10, true}, {1500, false}}));
  EXPECT_TRUE(dlg.IsDlgItemEnabled(IDC_SET_ID));
  // The focus is on another control while the box is up and is back on the button when the
  // procedure returns.
  EXPECT_EQ(focusAtBox, IDC_CONTENT);
  EXPECT_EQ(dlg.GetFocusId(), IDC_SET_ID);
  // The controls keep what the user typed.
  EXPECT_EQ(AddressOf(IDC_PRINTER_IP), kPrinter);
  EXPECT_EQ(AddressOf(IDC_NEW_ID), Addr(1, 2, 3, 4));
}

TEST_F(SetIdTest, WithoutTheRightNothingIsSentAndTheBoxSaysWhy) {
  host.mayChange = false;
  SetAddress(IDC_NEW_ID, Addr(1, 2, 3, 4));
  link.answering = {"10.1.2.40:4000"};
  Run(kShortModel);
  // The one event is the box itself. Not even the ARP flush was tried, so the right is asked for
  // before the first change.
  ASSERT_EQ(events.size(), 1u) << events.at(0);
  EXPECT_EQ(boxes.at(0).title, "Error");
  EXPECT_THAT(boxes[0].text, ::testing::HasSubstr("CAP_NET_ADMIN"));
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(SetIdTest, TheComputersAddressIsNeverChanged) {
  SetFields(IDC_NEW_ID, 1, 2, 3, 4);
  SetAddress(IDC_PRINTER_IP, Addr(192, 168, 5, 7));  // outside the computer's subnet
  link.answering = {"192.168.5.7:4000"};
  Run(kShortModel);
  for (const auto& e : events) EXPECT_THAT(e, ::testing::Not(StartsWith("set-"))) << e;
  // The run went to its end: the printer answered again, but no ID was confirmed for it.
  EXPECT_EQ(events.back(), kTypeBox);
}

TEST_F(SetIdTest, BoxesInBothLanguages) {
  struct Case {
    const char* name;
    // Changes one thing in a setup that would otherwise end with the "old bytes" box.
    std::function<void(SetIdTest&)> arrange;
    std::string title, chinese, english;
  };
  const Case cases[] = {
      {"blank printer address", [](SetIdTest& t) { t.Ctrl(IDC_PRINTER_IP).ClearAddress(); },
       "ERROR", "连接打印机失败!\n请检查打印机IP或者类型是否正确!",
       "Connect failed!\nMake sure the IP and type of printer is correct!"},
      {"blank id", [](SetIdTest& t) { t.Ctrl(IDC_NEW_ID).ClearAddress(); }, "WARNING",
       "请输入一个完整的ID !", "Please enter a complete ID!"},
      {"no answer after the wait",
       [](SetIdTest& t) {
         t.clock.onSleep = [&t](unsigned ms) {
           if (ms == 1500) t.link.answering.clear();
         };
       },
       "Error", "重设ID失败!", "Reset ID failed!"},
      {"old bytes", [](SetIdTest&) {}, "Error", "重设ID失败!\n\n请检查打印机类型是否正确!",
       "Reset ID failed!\n\nMake sure the printer's type is correct!"},
      {"confirmed", [](SetIdTest& t) { t.host.idConfirmed = {kPrinter}; }, "SUCCESS", "重设ID成功!",
       "Reset ID successfully!"},
  };
  for (const auto& c : cases) {
    // Both languages run for all five cases, ten runs in all, each from the same starting state.
    for (int language : {0, 1}) {
      SetCurrentLanguage(language ? Language::English : Language::SimplifiedChinese);
      boxes.clear();
      // The hook of the "no answer" case would otherwise stay in place and cut the link in the
      // runs after it.
      clock.onSleep = nullptr;
      host.idConfirmed.clear();
      SetAddress(IDC_PRINTER_IP, kPrinter);
      SetFields(IDC_NEW_ID, 1, 2, 3, 4);
      link.answering = {"10.1.2.40:9100"};
      // Has to come after the defaults above, which would overwrite what the case sets.
      c.arrange(*this);
      Run(kLongModel);
      // An ASSERT, because the next lines index the first box.
      ASSERT_EQ(boxes.size(), 1u) << c.name;
      EXPECT_EQ(boxes[0].title, c.title) << c.name;
      EXPECT_EQ(boxes[0].text, language ? c.english : c.chinese) << c.name;
    }
  }
}

TEST_F(SetIdTest, AnUnusableGuardStopsTheLongFormBeforeAnythingHappens) {
  SetFields(IDC_NEW_ID, 1, 2, 3, 4);
  link.answering = {"10.1.2.40:9100"};
  // This text has 25 characters, the number the message must name. TearDown removes the variable
  // again.
  setenv(kConfigGuardVariable, "much too long for a guard", 1);
  Run(kLongModel);
  // Only the box is recorded, without the ARP flush that starts a normal run, so the guard is
  // checked before that.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_THAT(events[0], StartsWith("box Error|The setting TILLORA_CONFIG_GUARD is not usable"));
  EXPECT_THAT(events[0], HasSubstr("not 25"));

  // The short form carries no guard.
  events.clear();
  link.answering = {"10.1.2.40:4000"};
  // The unusable value is still set for this run, and the command goes out all the same.
  Run(kShortModel);
  EXPECT_THAT(events, Contains("send 1B1F3301020304"));
}

}  // namespace
}  // namespace nctest
