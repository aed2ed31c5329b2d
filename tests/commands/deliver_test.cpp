// Command delivery over every port kind, through the real main window: the bytes at the virtual
// printer, at the far side of a pty or of a fake USB node; the messages; the wait after delivery.
#include <chrono>
#include <iostream>

#include "tests/commands/deliver_fixture.h"
#include "tests/support/netns.h"
#include "tests/support/temp_dir.h"
#include "tillora/links/PortLink.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/DeliverCommand.h"

using namespace tillora;

namespace {

using namespace cmdtest;

// The zero bytes meet at the seam between the two strings: code that took a zero as the end of a
// string would cut kFirst to 1D 68 and kSecond to nothing. Sent whole, the two make 3 + 4 = 7
// bytes, with 00 00 in the middle, as kBothHex spells out.
const ByteString kFirst = {0x1D, 0x68, 0x00};         // a string that ends in a zero byte
const ByteString kSecond = {0x00, 0x1D, 0x6B, 0x41};  // and one that starts with one
const std::string kBothHex = "1D6800001D6B41";

TEST(DeliverCommand, TwoStringsGoOutOnOneConnectionInOrder) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim(SimOnLoopback());
  ASSERT_TRUE(sim.ready()) << sim.failure();
  ScopedVirtualClock clock;
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Enet;
  w.SetPrinterAddress(kLoopback);

  DeliverCommand(w.dlg, {kFirst, kSecond});

  ASSERT_TRUE(sim.WaitForClose("9100", 1));
  EXPECT_EQ(ToHex(sim.Received("9100", 1)), kBothHex);
  // The byte check looks at connection 1 only; the count also rules out a second connection, even
  // an empty one.
  EXPECT_EQ(sim.Connections("9100").size(), 1u);
  // Seen from the simulator, the peer is this program, so the delivery itself ended the
  // connection.
  EXPECT_EQ(sim.Connection("9100", 1)->closedBy, "peer");
  EXPECT_TRUE(boxes.records().empty());
  EXPECT_TRUE(clock.sleeps().empty());  // no wait asked, none taken
}

TEST(DeliverCommand, EveryPortKindWritesTheStringsWholeAndInOrder) {
  for (PortKind kind : {PortKind::Com, PortKind::Lpt, PortKind::Usb}) {
    SCOPED_TRACE(PortKindName(kind));
    PtyPrinter printer;
    ASSERT_TRUE(printer.ok());
    const Pty& pty = printer.pty;
    ScopedVirtualClock clock;
    dk::ScopedRecorder boxes;
    MainWindow w;
    printer.Attach(w, kind);

    DeliverCommand(w.dlg, {kFirst, kSecond});

    // Asks for 3 + 4 + 1 = 8 bytes though 7 are due, so that a stray byte after the command would
    // show. With nothing extra, the read ends after 200 ms of quiet.
    EXPECT_EQ(ToHex(pty.Read(kFirst.size() + kSecond.size() + 1, 200)), kBothHex);
    EXPECT_TRUE(boxes.records().empty());
    EXPECT_FALSE(HoldsOpen(pty.path()));  // the link was closed before delivery returned
  }
}

TEST(DeliverCommand, PartlyBlankAddressGoesAheadWithTheBlankFieldsAsZero) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim(SimOnLoopback());
  ASSERT_TRUE(sim.ready()) << sim.failure();
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Enet;
  // Clearing comes first so that the two middle fields are really blank, whatever the new window
  // held; the two SetField calls then fill only the outer ones.
  w.ClearPrinterAddress();
  w.dlg.IpCtrl(IDC_PRINTER_IP).SetField(0, 127);
  w.dlg.IpCtrl(IDC_PRINTER_IP).SetField(3, 1);  // 127.(blank).(blank).1 reads 127.0.0.1

  DeliverCommand(w.dlg, {kFirst});

  ASSERT_TRUE(sim.WaitForClose("9100", 1));
  EXPECT_EQ(ToHex(sim.Received("9100", 1)), "1D6800");
  EXPECT_TRUE(boxes.records().empty());
}

// The wait after delivery: on Enet with the connection still open, elsewhere after the close.
TEST(DeliverCommand, WaitOnEnetIsTakenWithTheConnectionOpen) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim(SimOnLoopback());
  ASSERT_TRUE(sim.ready()) << sim.failure();
  ScopedVirtualClock clock;
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Enet;
  w.SetPrinterAddress(kLoopback);
  // Starts as false, so the test also fails if the sleep never happens or the hook gives up at its
  // ASSERT, which leaves only the lambda and not the test.
  bool openDuringWait = false;
  clock.clock().onSleep = [&](unsigned) {
    // The bytes have arrived; give a close time to show up too, if one had been made.
    ASSERT_TRUE(sim.WaitForBytes("9100", 1, 3));
    // The virtual clock does not slow the simulator, so this waits up to 200 ms of real time.
    // Seeing no close in that time is what counts as open.
    openDuringWait = !sim.WaitForClose("9100", 1, std::chrono::milliseconds(200));
  };

  DeliverCommand(w.dlg, {kFirst}, 300);

  EXPECT_EQ(clock.sleeps(), std::vector<unsigned>{300});
  EXPECT_TRUE(openDuringWait);
  // The open connection must not outlive the command: once the wait is over, the close has to
  // follow.
  EXPECT_TRUE(sim.WaitForClose("9100", 1));
  EXPECT_TRUE(boxes.records().empty());
}

TEST(DeliverCommand, WaitOnPortsIsTakenAfterThePortWasClosed) {
  for (PortKind kind : {PortKind::Com, PortKind::Lpt, PortKind::Usb}) {
    SCOPED_TRACE(PortKindName(kind));
    PtyPrinter printer;
    ASSERT_TRUE(printer.ok());
    const Pty& pty = printer.pty;
    ScopedVirtualClock clock;
    dk::ScopedRecorder boxes;
    MainWindow w;
    printer.Attach(w, kind);
    // Starts as true, the failing value, so a hook that never ran cannot pass for a closed port.
    bool heldDuringWait = true;
    Bytes arrivedBeforeWait;
    clock.clock().onSleep = [&](unsigned) {
      heldDuringWait = HoldsOpen(pty.path());
      // Reading inside the sleep proves the order: the bytes were out before the wait began. The
      // same read after DeliverCommand returned could not tell the two apart.
      arrivedBeforeWait = pty.Read(kFirst.size(), 200);
    };

    DeliverCommand(w.dlg, {kFirst}, 300);

    EXPECT_EQ(clock.sleeps(), std::vector<unsigned>{300});
    EXPECT_FALSE(heldDuringWait);
    EXPECT_EQ(ToHex(arrivedBeforeWait), "1D6800");
  }
}

// Every message of the sequence, in both languages; the wait still follows the message.
struct FailureCase {
  const char* name;
  PortKind kind;
  // Runs after the window exists and its port kind is set, just before delivery, and spoils the
  // one thing the case is about.
  std::function<void(MainWindow&)> setUp;
  Message chinese;
  Message english;
};

// Shared by the COM, LPT and USB cases; a failed Enet connection has a longer text that points at
// the IP address.
const Message kConnectFailedZh{"Error", "连接失败!", dk::Icon::Stop};
const Message kConnectFailedEn{"Error", "Connect failed!", dk::Icon::Stop};

std::vector<FailureCase> FailureCases() {
  return {
      {"Enet, no field filled",
       PortKind::Enet,
       [](MainWindow& w) { w.ClearPrinterAddress(); },
       {"WARNING", "请输入一个有效的IP地址!", dk::Icon::Exclamation},
       {"WARNING", "Please enter a valid IP address!", dk::Icon::Exclamation}},
      {"Enet, refused",
       PortKind::Enet,
       [](MainWindow& w) { w.SetPrinterAddress(kLoopback); },
       {"Error", "连接失败!请检查IP是否正确!", dk::Icon::Stop},
       {"Error", "Connect failed!Please make sure the ip address is correct!", dk::Icon::Stop}},
      {"Enet, 0.0.0.0 typed",
       PortKind::Enet,
       [](MainWindow& w) { w.SetPrinterAddress(0); },
       {"Error", "连接失败!请检查IP是否正确!", dk::Icon::Stop},
       {"Error", "Connect failed!Please make sure the ip address is correct!", dk::Icon::Stop}},
      {"COM, no such port", PortKind::Com, [](MainWindow& w) { w.dlg.m_comName = "COM99"; },
       kConnectFailedZh, kConnectFailedEn},
      {"COM, not a serial line", PortKind::Com,
       [](MainWindow& w) { w.dlg.m_comName = "/dev/null"; }, kConnectFailedZh, kConnectFailedEn},
      {"LPT, no such port", PortKind::Lpt, [](MainWindow& w) { w.dlg.m_lptName = "LPT9"; },
       kConnectFailedZh, kConnectFailedEn},
      {"USB, no printer", PortKind::Usb, [](MainWindow&) {}, kConnectFailedZh, kConnectFailedEn},
  };
}

// Seven cases in two languages make 14 runs, each with a new window, clock and recorder, so the
// counts of boxes and sleeps start from zero each time.
TEST(DeliverCommand, FailuresShowTheirMessageInBothLanguagesThenWait) {
  NETNS_OR_SKIP();  // nothing listens on the private loopback
  for (const FailureCase& c : FailureCases()) {
    for (std::uint8_t language : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (language ? ", English" : ", Chinese"));
      testusb::FakeUsbTree usb;  // no USB device at all
      LanguageScope lang(language);
      ScopedVirtualClock clock;
      dk::ScopedRecorder boxes;
      // 99 is a count no run reaches. Had it started at 0, the check below would pass even if no
      // box was ever shown.
      std::size_t sleepsWhenShown = 99;
      // Called while the box is up: no sleep recorded by then means the message came before the
      // wait, not after it.
      boxes.recorder().onShow = [&](const dk::MessageRecord&) {
        sleepsWhenShown = clock.sleeps().size();
      };
      MainWindow w;
      w.dlg.m_portKind = c.kind;
      c.setUp(w);

      DeliverCommand(w.dlg, {kFirst}, 300);

      ExpectOneMessage(boxes.records(), language ? c.english : c.chinese);
      EXPECT_EQ(sleepsWhenShown, 0u);
      EXPECT_EQ(clock.sleeps(), std::vector<unsigned>{300});
    }
  }
}

// The simulator is running and would accept a connection, so an empty accept log means that none
// was tried, not that one failed.
TEST(DeliverCommand, BlankAddressConnectsToNothing) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim(SimOnLoopback());
  ASSERT_TRUE(sim.ready()) << sim.failure();
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Enet;
  w.ClearPrinterAddress();

  DeliverCommand(w.dlg, {kFirst});

  ASSERT_EQ(boxes.records().size(), 1u);
  // A connection would be logged at once; give it a moment to show that none came.
  EXPECT_FALSE(
      sim.WaitUntil([](const testsim::SimProcess& s) { return !s.Events("accept").empty(); },
                    std::chrono::milliseconds(200)));
}

// Loopback with no listener refuses at once. The limit of 0.5 s is real time and lies well under
// the one-second time-out, so a refusal that was waited out like a silent address would fail here.
TEST(DeliverCommand, RefusedConnectionIsReportedQuickly) {
  NETNS_OR_SKIP();
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Enet;
  w.SetPrinterAddress(kLoopback);
  const auto start = std::chrono::steady_clock::now();

  DeliverCommand(w.dlg, {kFirst});

  EXPECT_LT(SecondsSince(start), 0.5);
  EXPECT_EQ(boxes.records().size(), 1u);
}

TEST(DeliverCommand, SilentAddressGivesUpAfterAboutOneSecond) {
  NETNS_OR_SKIP();
  ASSERT_TRUE(MakeBlackHole());
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Enet;
  w.SetPrinterAddress(kBlackHole);
  const auto start = std::chrono::steady_clock::now();

  DeliverCommand(w.dlg, {kFirst});

  const double seconds = SecondsSince(start);
  std::cout << "connect time-out against a silent address: " << seconds << " s\n";
  // Kept in the test report in whole milliseconds, so 1.02 s is stored as about 1020.
  RecordProperty("connect_timeout_ms", static_cast<int>(seconds * 1000));
  EXPECT_GE(seconds, 0.95);
  EXPECT_LT(seconds, 1.5);
  ExpectOneMessage(boxes.records(), {"Error", "连接失败!请检查IP是否正确!", dk::Icon::Stop});
}

TEST(DeliverCommand, BusyPortIsReportedAndNothingIsWritten) {
  for (PortKind kind : {PortKind::Com, PortKind::Lpt}) {
    SCOPED_TRACE(PortKindName(kind));
    Pty pty;
    ASSERT_TRUE(pty.ok());
    // Must be opened before the delivery and stay open through the checks; it lives to the end of
    // the loop body, so the next port kind starts with a new pty and a new holder.
    CPortLink holder;  // another program has the port
    ASSERT_TRUE(holder.Open(pty.path(), CPortLink::kComKinds));
    dk::ScopedRecorder boxes;
    MainWindow w;
    w.dlg.m_portKind = kind;
    w.dlg.m_comName = pty.path();
    w.dlg.m_lptName = pty.path();

    DeliverCommand(w.dlg, {kFirst});

    ExpectOneMessage(boxes.records(), kConnectFailedZh);
    // Drain waits for 100 ms of quiet, so a byte that came late would still be caught.
    EXPECT_TRUE(pty.Drain().empty());
  }
}

// The file exists and could be opened like a device, so the refusal has to come from what it is.
// Comparing the whole content catches both an open that empties the file and a write into it.
TEST(DeliverCommand, RegularFileIsRefusedAndLeftUntouched) {
  testfs::TempDir dir;
  const auto file = dir.path() / "printer.txt";
  const std::string before = "kept as it was\n";
  testfs::WriteFile(file, before);
  for (PortKind kind : {PortKind::Com, PortKind::Lpt}) {
    SCOPED_TRACE(PortKindName(kind));
    dk::ScopedRecorder boxes;
    MainWindow w;
    w.dlg.m_portKind = kind;
    w.dlg.m_comName = file.string();
    w.dlg.m_lptName = file.string();

    DeliverCommand(w.dlg, {kFirst, kSecond});

    ExpectOneMessage(boxes.records(), kConnectFailedZh);
    EXPECT_EQ(testfs::ReadFile(file), before);
  }
}

// Finding the device on the bus is not enough. The user gets the same message as when no printer
// is plugged in.
TEST(DeliverCommand, UsbDeviceWithoutAnOpenableNodeIsReported) {
  testusb::FakeUsbTree usb;
  usb.Add(UsbPrinter("1-1", ""));  // found, but its printer node is missing
  LanguageScope lang(1);
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Usb;

  DeliverCommand(w.dlg, {kFirst});

  ExpectOneMessage(boxes.records(), kConnectFailedEn);
}

// COM has no run here: /dev/full is no terminal, and such a device already ends in the connect
// message, before any write.
TEST(DeliverCommand, FailedWritesAreReported) {
  // /dev/full, filed in the fake tree as the USB printer driver's node, takes the open but
  // refuses every write: the command did not go out, and the user is told.
  for (PortKind kind : {PortKind::Lpt, PortKind::Usb}) {
    SCOPED_TRACE(PortKindName(kind));
    testusb::FakeUsbTree usb;
    usb.Add(UsbPrinter("1-1", "/dev/full"));
    dk::ScopedRecorder boxes;
    MainWindow w;
    w.dlg.m_portKind = kind;
    // Used by the LPT run only; the USB run finds /dev/full through the fake tree.
    w.dlg.m_lptName = "/dev/full";

    DeliverCommand(w.dlg, {kFirst, kSecond});

    // Two strings were handed over, yet a single box is expected: the failure is reported once for
    // the command, not once per string.
    ExpectOneMessage(boxes.records(), {"Error", "发送数据失败!", dk::Icon::Stop});
  }
}

// Both targets are set up beforehand and stay the same, so m_portKind alone decides where each
// string goes. A kind remembered from the first delivery would send kSecond to the pty.
TEST(DeliverCommand, PortKindIsReadAtEachDelivery) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim(SimOnLoopback());
  ASSERT_TRUE(sim.ready()) << sim.failure();
  Pty pty;
  ASSERT_TRUE(pty.ok());
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.SetPrinterAddress(kLoopback);
  w.dlg.m_comName = pty.path();

  w.dlg.m_portKind = PortKind::Com;
  DeliverCommand(w.dlg, {kFirst});
  w.dlg.m_portKind = PortKind::Enet;
  DeliverCommand(w.dlg, {kSecond});

  // Asks for 3 + 1 = 4 bytes, so kSecond landing here by mistake would show.
  EXPECT_EQ(ToHex(pty.Read(kFirst.size() + 1, 200)), "1D6800");
  ASSERT_TRUE(sim.WaitForClose("9100", 1));
  EXPECT_EQ(ToHex(sim.ReceivedOnPort("9100")), "001D6B41");
  EXPECT_TRUE(boxes.records().empty());
}

}  // namespace
