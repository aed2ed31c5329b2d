// Commands against printers that behave as real ones do: a USB printer node that one opener holds
// at a time, ports that stall or fail a write, a network printer that takes nothing, and data
// too long for its count byte.
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/commands/deliver_fixture.h"
#include "tests/commands/usb_single_open.h"
#include "tests/support/netns.h"
#include "tillora/resources/ids.h"

using namespace tillora;

namespace {

using namespace cmdtest;

const Message kSendFailedZh{"Error", "发送数据失败!", dk::Icon::Stop};
const Message kSendFailedEn{"Error", "Send datas failed!", dk::Icon::Stop};

const Bytes kCut = {0x1B, 0x40, 0x1D, 0x56, 0x42, 0x00};
const Bytes kKick = {0x1B, 0x40, 0x1B, 0x70, 0x00, 0x32, 0xC8};

struct Step {
  const char* name;
  std::function<void(MainWindow&)> run;
  std::size_t atLeast;  // bytes the printer must get
  std::string startsWith;
};

// After a USB text print the window keeps the printer node open; the driver then refuses every
// other opener. Each command must still reach the printer, through the kept link, with no
// message, and the print after them too.
TEST(UsbSingleOpen, CommandsAfterATextPrintGoThroughTheKeptLink) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  testusb::FakeUsbTree usb;
  usb.Add(UsbPrinter("1-1", pty.path()));
  SingleOpenNode node(pty.path());
  ASSERT_TRUE(node.ok());
  testcap::WithoutCapability noAdmin(CAP_SYS_ADMIN);
  ASSERT_TRUE(noAdmin.ok());
  ScopedVirtualClock clock;
  clock.clock().onSleep = [&](unsigned) { node.Sync(); };
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Usb;
  w.SetContent("Hi");

  w.dlg.OnPrint();
  node.Sync();
  ASSERT_EQ(ToHex(pty.Read(5, 300)), "1B4048690A");
  ASSERT_TRUE(w.dlg.m_usbLink.IsOpen());
  // The stand-in is as strict as the driver: a second opener is refused now.
  {
    CUsbLink second;
    EXPECT_FALSE(second.Open());
  }

  const Step steps[] = {
      {"Cutter", [](MainWindow& m) { m.dlg.OnCutter(); }, kCut.size(), ToHex(kCut)},
      {"OpDrawer", [](MainWindow& m) { m.dlg.OnOpDrawer(); }, kKick.size(), ToHex(kKick)},
      {"bar height", [](MainWindow& m) { m.dlg.OnKillfocusHeight(); }, 3, "1D68"},
      {"barcode", [](MainWindow& m) { m.dlg.OnPrintBarCode(); }, 8, "1B401D6B"},
      {"test page", [](MainWindow& m) { m.dlg.OnTraditionalChineseTest(); }, 64, "1B40"},
      {"print again", [](MainWindow& m) { m.dlg.OnPrint(); }, 5, "1B4048690A"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    boxes.recorder().records.clear();
    node.Sync();
    s.run(w);
    node.Sync();
    const Bytes got = pty.Drain(300);
    EXPECT_GE(got.size(), s.atLeast);
    EXPECT_EQ(ToHex(got).substr(0, s.startsWith.size()), s.startsWith);
    EXPECT_TRUE(boxes.records().empty())
        << (boxes.records().empty() ? "" : boxes.records()[0].text);
    EXPECT_EQ(node.Holders(), 1);  // only the kept link holds it
  }
}

// A write that fails on the kept link closes it: the printer was unplugged and plugged in again
// without a device-change event reaching the window, and the next print opens it afresh.
TEST(UsbSingleOpen, FailedWriteClosesTheKeptLinkSoTheNextPrintOpensAfresh) {
  auto first = std::make_unique<Pty>();
  Pty second;
  ASSERT_TRUE(first->ok() && second.ok());
  testusb::FakeUsbTree usb;
  usb.Add(UsbPrinter("1-1", first->path()));
  ScopedVirtualClock clock;
  dk::ScopedRecorder boxes;
  LanguageScope english(1);
  MainWindow w;
  w.dlg.m_portKind = PortKind::Usb;
  w.SetContent("A");
  w.dlg.OnPrint();
  ASSERT_EQ(ToHex(first->Read(4, 300)), "1B40410A");

  // Unplugged (its node fails every write) and plugged in again as a new node.
  first->CloseMaster();
  usb.Remove("1-1");
  usb.Add(UsbPrinter("1-1", second.path(), "3"));

  w.dlg.OnCutter();
  ExpectOneMessage(boxes.records(), kSendFailedEn);
  EXPECT_FALSE(w.dlg.m_usbLink.IsOpen());
  boxes.recorder().records.clear();

  w.dlg.OnPrint();
  EXPECT_EQ(ToHex(second.Read(4, 300)), "1B40410A");
  EXPECT_TRUE(boxes.records().empty());
}

// A printer that stops taking bytes (out of paper, offline) ends each command with the send
// failure within its deadline (1000 ms per byte plus 1000 ms): the bar height's three bytes give
// up after 4 s. The far side starts reading again after 6 s, so a write without a deadline ends
// too, late and without a word.
TEST(WriteDeadline, StalledSerialParallelAndUsbPortsReportTheFailureInTime) {
  for (PortKind kind : {PortKind::Com, PortKind::Lpt, PortKind::Usb}) {
    SCOPED_TRACE(PortKindName(kind));
    Pty pty;
    ASSERT_TRUE(pty.ok());
    testusb::FakeUsbTree usb;
    usb.Add(UsbPrinter("1-1", pty.path()));
    if (kind == PortKind::Lpt) usb.SetCharDeviceClass(pty.path(), "printer", "lp0");
    if (kind == PortKind::Com) usb.ClearCharDeviceClass(pty.path());
    ScopedVirtualClock clock;
    dk::ScopedRecorder boxes;
    MainWindow w;
    w.dlg.m_portKind = kind;
    w.dlg.m_comName = pty.path();
    w.dlg.m_lptName = pty.path();
    ASSERT_GT(testpty::FillUntilFull(pty.path()), 0u);
    std::atomic<bool> commandEnded = false;
    const auto start = std::chrono::steady_clock::now();
    std::thread printerBack([&] {
      while (!commandEnded && SecondsSince(start) < 6)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      pty.Drain(200);
    });
    w.dlg.OnKillfocusHeight();
    const double took = SecondsSince(start);
    commandEnded = true;
    printerBack.join();
    ExpectOneMessage(boxes.records(), kSendFailedZh);
    EXPECT_GE(took, 3.9);
    EXPECT_LT(took, 5.5);
  }
}

// A network printer that accepts but takes no byte: a job larger than the buffers cannot go out
// whole, and the print ends with the send failure after the 5 s send time-out instead of
// reporting nothing and sending the next repeat behind a cut-off job.
TEST(WriteDeadline, NetworkPrinterThatTakesNothingEndsThePrintWithTheSendFailure) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim(SimOnLoopback({"--no-read"}));
  ASSERT_TRUE(sim.ready()) << sim.failure();
  ScopedVirtualClock clock;
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Enet;
  w.SetPrinterAddress(kLoopback);
  std::string content;
  for (int line = 0; line < 8192; ++line) content += std::string(126, 'x') + "\r\n";  // 1 MiB
  w.SetContent(content);
  w.SetRepeat("64");
  const auto start = std::chrono::steady_clock::now();
  w.dlg.OnPrint();
  const double took = SecondsSince(start);
  ExpectOneMessage(boxes.records(), kSendFailedZh);
  EXPECT_GE(took, 4.9);
  EXPECT_LT(took, 9.0);
  // The repeats stopped at the failure: no final pause, and far fewer than 64 jobs went.
  EXPECT_EQ(std::count(clock.sleeps().begin(), clock.sleeps().end(), 100u), 0);
  EXPECT_LT(clock.sleeps().size(), 60u);
}

// The barcode's count byte counts at most 255 data bytes: 256 tokens are refused with a message
// in the window's language, and nothing reaches the printer.
TEST(BarcodeLength, DataLongerThanTheCountByteIsRefusedAndNothingIsSent) {
  struct Case {
    std::uint8_t language;
    std::size_t tokens;
    bool refused;
  };
  for (const Case& c : {Case{0, 256, true}, Case{1, 300, true}, Case{1, 255, false}}) {
    SCOPED_TRACE(c.tokens);
    Pty pty;
    ASSERT_TRUE(pty.ok());
    ScopedVirtualClock clock;
    dk::ScopedRecorder boxes;
    LanguageScope language(c.language);
    MainWindow w;
    w.dlg.m_portKind = PortKind::Com;
    w.dlg.m_comName = pty.path();
    w.dlg.ComboSetCurSel(IDC_BARCODE_TYPE, 3);  // CODE39
    std::string tokens;
    for (std::size_t i = 0; i < c.tokens; ++i) tokens += "41 ";
    w.SetContent(tokens, true);
    w.dlg.OnPrintBarCode();
    if (c.refused) {
      ExpectOneMessage(boxes.records(), {"Warning",
                                         c.language ? "The bar code data must not exceed 255 bytes!"
                                                    : "条码数据不能超过255个字节!",
                                         dk::Icon::Exclamation});
      EXPECT_TRUE(pty.Drain(200).empty());
    } else {
      EXPECT_TRUE(boxes.records().empty());
      const Bytes got = pty.Read(6 + 255, 500);
      ASSERT_GE(got.size(), 6u + 255u);
      EXPECT_EQ(ToHex(Bytes(got.begin(), got.begin() + 6)), "1B401D6B45FF");
    }
  }
}

}  // namespace
