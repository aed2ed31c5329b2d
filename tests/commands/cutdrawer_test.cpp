// Cutter and OpDrawer through the real main window: the exact bytes on every port kind, the
// line settings of a serial port, and the OpDrawer button off for the delivery and the wait.
#include <QPushButton>
#include <QTest>
#include <optional>

#include "tests/commands/deliver_fixture.h"
#include "tests/support/netns.h"
#include "tillora/resources/ids.h"

using namespace tillora;

namespace {

using namespace cmdtest;

const std::string kCutHex = "1B401D564200";
const std::string kKickHex = "1B401B700032C8";

struct Command {
  const char* name;
  void (CPosDlg::*handler)();
  std::string hex;
};
const Command kCommands[] = {{"cut", &CPosDlg::OnCutter, kCutHex},
                             {"drawer kick", &CPosDlg::OnOpDrawer, kKickHex}};

TEST(CutDrawer, BothCommandsReachTheNetworkPrinterWhole) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim(SimOnLoopback());
  ASSERT_TRUE(sim.ready()) << sim.failure();
  ScopedVirtualClock clock;
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Enet;
  w.SetPrinterAddress(kLoopback);

  int conn = 0;
  for (const Command& c : kCommands) {
    SCOPED_TRACE(c.name);
    (w.dlg.*c.handler)();
    ++conn;  // every command gets a connection of its own
    ASSERT_TRUE(sim.WaitForClose("9100", conn));
    EXPECT_EQ(ToHex(sim.Received("9100", conn)), c.hex);
  }
  EXPECT_TRUE(boxes.records().empty());
  EXPECT_EQ(clock.sleeps(), std::vector<unsigned>{300});  // the cut waits for nothing
}

TEST(CutDrawer, BothCommandsReachPortAndUsbPrintersWhole) {
  for (PortKind kind : {PortKind::Com, PortKind::Lpt, PortKind::Usb}) {
    for (const Command& c : kCommands) {
      SCOPED_TRACE(std::string(PortKindName(kind)) + " " + c.name);
      PtyPrinter printer;
      ASSERT_TRUE(printer.ok());
      const Pty& pty = printer.pty;
      ScopedVirtualClock clock;
      dk::ScopedRecorder boxes;
      MainWindow w;
      printer.Attach(w, kind);

      (w.dlg.*c.handler)();

      // One byte more is asked for, so that anything added after the command would show.
      EXPECT_EQ(ToHex(pty.Read(c.hex.size() / 2 + 1, 200)), c.hex);
      EXPECT_TRUE(boxes.records().empty());
    }
  }
}

TEST(CutDrawer, SerialPortGetsTheChosenRateWithEightBitsNoParityOneStopBit) {
  for (std::uint32_t baud : {9600u, 19200u, 38400u, 115200u}) {
    SCOPED_TRACE(baud);
    Pty pty;
    ASSERT_TRUE(pty.ok());
    // As an earlier program might have left it: two stop bits, another rate.
    ASSERT_TRUE(testpty::PresetSlave(pty.master(), CSTOPB, 0, 0));
    termios t = pty.Settings();
    cfsetspeed(&t, B2400);
    ASSERT_EQ(tcsetattr(pty.master(), TCSANOW, &t), 0);
    dk::ScopedRecorder boxes;
    MainWindow w;
    w.dlg.m_portKind = PortKind::Com;
    w.dlg.m_comName = pty.path();
    w.dlg.m_baudRate = baud;

    w.dlg.OnCutter();

    EXPECT_EQ(ToHex(pty.Read(7, 200)), kCutHex);
    ExpectLine8N1(pty, baud == 9600    ? B9600
                       : baud == 19200 ? B19200
                       : baud == 38400 ? B38400
                                       : B115200);
  }
}

TEST(CutDrawer, BlankAddressSendsNeitherCommand) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim(SimOnLoopback());
  ASSERT_TRUE(sim.ready()) << sim.failure();
  ScopedVirtualClock clock;
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Enet;
  w.ClearPrinterAddress();

  w.dlg.OnCutter();
  w.dlg.OnOpDrawer();

  ASSERT_EQ(boxes.records().size(), 2u);
  for (const auto& r : boxes.records()) EXPECT_EQ(r.text, "请输入一个有效的IP地址!");
  EXPECT_FALSE(
      sim.WaitUntil([](const testsim::SimProcess& s) { return !s.Events("accept").empty(); },
                    std::chrono::milliseconds(200)));
}

TEST(CutDrawer, CutterTakesTheFormFirstAndCutsEvenAfterARangeMessage) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Com;
  w.dlg.m_comName = pty.path();
  w.SetRepeat("0");  // out of the range 1 to 65565

  w.dlg.OnCutter();

  ASSERT_EQ(boxes.records().size(), 1u);  // the data exchange's own range message
  EXPECT_NE(boxes.records()[0].text.find("65565"), std::string::npos);
  EXPECT_EQ(ToHex(pty.Read(7, 200)), kCutHex);
}

TEST(CutDrawer, OpDrawerDoesNotTakeTheForm) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  ScopedVirtualClock clock;
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Com;
  w.dlg.m_comName = pty.path();
  w.SetRepeat("0");

  w.dlg.OnOpDrawer();

  EXPECT_TRUE(boxes.records().empty());
  EXPECT_EQ(ToHex(pty.Read(8, 200)), kKickHex);
}

// The OpDrawer button, looked at while a message is open and while the handler sleeps.
struct DrawerPath {
  const char* name;
  PortKind kind;
  bool printerThere;  // the sim, the pty or the USB device exists
  bool addressFilled;
  bool expectMessage;
};

TEST(CutDrawer, OpDrawerButtonIsOffForTheDeliveryAndTheWaitOnEveryPath) {
  NETNS_OR_SKIP();
  const DrawerPath paths[] = {
      {"Enet, delivered", PortKind::Enet, true, true, false},
      {"Enet, blank address", PortKind::Enet, true, false, true},
      {"Enet, refused", PortKind::Enet, false, true, true},
      {"COM, delivered", PortKind::Com, true, true, false},
      {"COM, no port", PortKind::Com, false, true, true},
      {"LPT, delivered", PortKind::Lpt, true, true, false},
      {"LPT, no port", PortKind::Lpt, false, true, true},
      {"USB, delivered", PortKind::Usb, true, true, false},
      {"USB, no printer", PortKind::Usb, false, true, true},
  };
  for (const DrawerPath& p : paths) {
    SCOPED_TRACE(p.name);
    std::optional<testsim::SimProcess> sim;
    if (p.kind == PortKind::Enet && p.printerThere) {
      sim.emplace(SimOnLoopback());
      ASSERT_TRUE(sim->ready()) << sim->failure();
    }
    Pty pty;
    ASSERT_TRUE(pty.ok());
    testusb::FakeUsbTree usb;
    if (p.printerThere) usb.Add(UsbPrinter("1-1", pty.path()));
    // The pty is the printer of the chosen kind: a serial line (filed nowhere, as ptys are), a
    // parallel printer, or the USB printer's node.
    if (p.kind == PortKind::Com) usb.ClearCharDeviceClass(pty.path());
    if (p.kind == PortKind::Lpt) usb.SetCharDeviceClass(pty.path(), "printer", "lp0");
    ScopedVirtualClock clock;
    dk::ScopedRecorder boxes;
    MainWindow w;
    w.dlg.m_portKind = p.kind;
    w.dlg.m_comName = p.printerThere ? pty.path() : "/dev/no-such-port";
    w.dlg.m_lptName = w.dlg.m_comName;
    if (p.addressFilled)
      w.SetPrinterAddress(kLoopback);
    else
      w.ClearPrinterAddress();
    std::vector<bool> enabledWhenShown, enabledWhenSleeping;
    boxes.recorder().onShow = [&](const dk::MessageRecord&) {
      enabledWhenShown.push_back(w.dlg.IsDlgItemEnabled(IDC_OPEN_DRAWER));
    };
    clock.clock().onSleep = [&](unsigned) {
      enabledWhenSleeping.push_back(w.dlg.IsDlgItemEnabled(IDC_OPEN_DRAWER));
    };
    ASSERT_TRUE(w.dlg.IsDlgItemEnabled(IDC_OPEN_DRAWER));

    QTest::mouseClick(w.dlg.GetDlgItem(IDC_OPEN_DRAWER), Qt::LeftButton);  // the user's click

    EXPECT_EQ(boxes.records().size(), p.expectMessage ? 1u : 0u);
    EXPECT_EQ(enabledWhenShown, std::vector<bool>(p.expectMessage ? 1 : 0, false));
    EXPECT_EQ(clock.sleeps(), std::vector<unsigned>{300});
    EXPECT_EQ(enabledWhenSleeping, std::vector<bool>{false});
    EXPECT_TRUE(w.dlg.IsDlgItemEnabled(IDC_OPEN_DRAWER));
    if (p.printerThere && p.kind != PortKind::Enet) {
      EXPECT_EQ(ToHex(pty.Read(8, 200)), kKickHex);
    }
    if (sim && p.addressFilled) {
      ASSERT_TRUE(sim->WaitForClose("9100", 1));
      EXPECT_EQ(ToHex(sim->Received("9100", 1)), kKickHex);
    }
  }
}

}  // namespace
