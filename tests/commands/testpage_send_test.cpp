// The Traditional Chinese test page from button IDC_TRADITIONAL_TEST: one write over a fresh link
// of the chosen kind, the date from the clock, and no message on any path.
#include <QAbstractButton>
#include <QDialog>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogkit/ipaddress.h"
#include "dialogkit/messagebox.h"
#include "gtest/gtest.h"
#include "platform/clock.h"
#include "tests/support/fake_usb_tree.h"
#include "tests/support/fd_read.h"
#include "tests/support/netns.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_process.h"
#include "tillora/protocol/TestPage.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/PosApp.h"
#include "tillora/window/PosDlg.h"

using namespace tillora;

namespace {

constexpr std::size_t kBodySize = 2771;
// The body's opening: ESC @, three LF, FS ! 0C, ESC a 1 and the Big5 title.
const char kBodyStart[] = "1B400A0A0A1C210C1B6101C170BEF7B4FAB8D50A";
// Closing part and the last LF: "*** completed ***" in double width, the cut, ESC @, LF LF.
const char kClosing[] =
    "0A0A1B21202A2A2A20636F6D706C65746564202A2A2A0A0A0A1D5642001B400A"
    "0A";

std::string Ascii(const std::string& s) {
  return testbytes::ToHex(std::vector<std::uint8_t>(s.begin(), s.end()));
}

class TestPage : public ::testing::Test {
 protected:
  void SetUp() override {
    NETNS_OR_SKIP();
    platform::SetClock(&clock_);
    SetCurrentLanguage(Language::SimplifiedChinese);
    dlg_.Create();
    dlg_.IpCtrl(IDC_PRINTER_IP).SetAddress(0x7F000001);
    dlg_.window()->show();
  }
  void TearDown() override { platform::SetClock(nullptr); }

  void Click() {
    QTest::mouseClick(static_cast<QAbstractButton*>(dlg_.GetDlgItem(IDC_TRADITIONAL_TEST)),
                      Qt::LeftButton);
  }

  // Checks a whole page: body, the date line right after ESC a 1, the closing part.
  static void ExpectPage(const std::vector<std::uint8_t>& got, const std::string& date) {
    ASSERT_EQ(got.size(), kBodySize + date.size() + 33);
    const std::string hex = testbytes::ToHex(got);
    EXPECT_EQ(hex.substr(0, sizeof kBodyStart - 1), kBodyStart);
    EXPECT_EQ(hex.substr(0, 2 * kBodySize), kTestPageHex);
    // The body ends with the section of code page 21 (ESC t 21, 80-FF, LF LF) and ESC a 1.
    EXPECT_EQ(hex.substr(2 * (kBodySize - 136), 8), "1B741580");
    EXPECT_EQ(hex.substr(2 * (kBodySize - 7), 14), "FEFF0A0A1B6101");
    EXPECT_EQ(hex.substr(2 * kBodySize, 2 * date.size()), Ascii(date));
    EXPECT_EQ(hex.substr(2 * (kBodySize + date.size())), kClosing);
  }

  platform::VirtualClock clock_;
  dk::ScopedRecorder recorder_;
  CPosDlg dlg_;
};

TEST_F(TestPage, EnetPageArrivesInOneWriteWithTheClockDate) {
  testsim::SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  clock_.SetNow({2015, 4, 7, 9, 5, 3});
  Click();
  ASSERT_TRUE(sim.WaitForClose("9100", 1));
  ExpectPage(sim.Received("9100", 1), "2015-4-7 9:5:3");
  int reads = 0;
  for (const testsim::SimEvent& e : sim.Events("rx"))
    if (e.Get("port") == "9100") ++reads;
  EXPECT_EQ(reads, 1);  // one write of 2.8 kB reaches the printer's 4 kB read whole

  clock_.SetNow({2026, 12, 31, 23, 59, 58});
  Click();
  ASSERT_TRUE(sim.WaitForClose("9100", 2));
  ExpectPage(sim.Received("9100", 2), "2026-12-31 23:59:58");
  EXPECT_TRUE(recorder_.records().empty());
  EXPECT_TRUE(clock_.sleeps().empty());
}

TEST_F(TestPage, EnetBlankAddressOrNoPrinterShowsNothing) {
  dlg_.IpCtrl(IDC_PRINTER_IP).ClearAddress();
  Click();
  dlg_.IpCtrl(IDC_PRINTER_IP).SetAddress(0x7F000001);
  Click();  // nothing listens on port 9100: refused, and still silent
  EXPECT_TRUE(recorder_.records().empty());

  testsim::SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  dlg_.IpCtrl(IDC_PRINTER_IP).ClearAddress();
  Click();
  dlg_.IpCtrl(IDC_PRINTER_IP).SetAddress(0x7F000001);
  Click();
  // The blank address made no connection: the page is the printer's first.
  ASSERT_TRUE(sim.WaitForClose("9100", 1));
  EXPECT_EQ(sim.Connections("9100").size(), 1u);
  ExpectPage(sim.Received("9100", 1), "2016-1-5 8:7:6");
  EXPECT_TRUE(recorder_.records().empty());
}

TEST_F(TestPage, SerialAndParallelPortsGetTheWholePage) {
  testsim::SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off", "--pty"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  dlg_.m_portKind = PortKind::Com;
  dlg_.m_comName = sim.ptyPath();
  dlg_.m_baudRate = 19200;
  Click();
  const std::string date = "2016-1-5 8:7:6";
  const std::size_t pageSize = kBodySize + date.size() + 33;
  ASSERT_TRUE(sim.WaitForBytes("pty", 0, pageSize));
  ExpectPage(sim.Received("pty", 0), date);
  bool baudSet = false;
  for (const testsim::SimEvent& e : sim.Events("line")) baudSet |= e.Get("baud") == "19200";
  EXPECT_TRUE(baudSet);

  // The printer's pty, filed as a parallel printer: what an LPT name opens.
  testusb::FakeUsbTree tree;
  tree.SetCharDeviceClass(sim.ptyPath(), "printer", "lp0");
  dlg_.m_portKind = PortKind::Lpt;
  dlg_.m_lptName = sim.ptyPath();
  Click();
  ASSERT_TRUE(sim.WaitForBytes("pty", 0, 2 * pageSize));
  const auto both = sim.Received("pty", 0);
  ExpectPage(std::vector<std::uint8_t>(both.begin() + static_cast<long>(pageSize), both.end()),
             date);
  EXPECT_TRUE(recorder_.records().empty());
}

TEST_F(TestPage, PortFailuresAreSilent) {
  const struct {
    PortKind kind;
    const char* name;
  } cases[] = {
      {PortKind::Com, "/nonexistent/ttyS9"},
      {PortKind::Com, "/dev/null"},  // no serial line: refused before it is opened
      {PortKind::Lpt, "/nonexistent/lp9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dlg_.m_portKind = c.kind;
    dlg_.m_comName = c.name;
    dlg_.m_lptName = c.name;
    Click();
  }
  EXPECT_TRUE(recorder_.records().empty());
}

TEST_F(TestPage, UsbPrinterGetsThePageAndAMissingOneIsSilent) {
  testusb::FakeUsbTree tree;
  dlg_.m_portKind = PortKind::Usb;
  Click();  // no printer on the bus
  EXPECT_TRUE(recorder_.records().empty());

  testpty::PtyPair pty = testpty::OpenPty();
  ASSERT_TRUE(pty.master.valid());
  ASSERT_TRUE(testpty::MakeRaw(pty.master.get()));
  testusb::FakeDevice printer{.name = "1-1", .printer = "lp0", .nodeTarget = pty.slavePath};
  tree.Add(printer);
  Click();
  const std::string date = "2016-1-5 8:7:6";
  const auto got = testio::ReadUntilQuiet(pty.master.get(), kBodySize + date.size() + 33, 1000);
  ExpectPage(std::vector<std::uint8_t>(got.begin(), got.end()), date);
  EXPECT_TRUE(recorder_.records().empty());
}

// A page that does not go out whole leaves a cut-off page in the printer: that is reported, on
// every port kind whose write fails (here a node that refuses every write: /dev/full, filed in the
// fake tree as a printer).
TEST_F(TestPage, PageThatDoesNotGoOutWholeIsReported) {
  for (PortKind kind : {PortKind::Lpt, PortKind::Usb}) {
    SCOPED_TRACE(PortKindName(kind));
    recorder_.recorder().records.clear();
    testusb::FakeUsbTree tree;
    tree.Add({.name = "1-1", .printer = "lp0", .nodeTarget = "/dev/full"});
    dlg_.m_portKind = kind;
    dlg_.m_lptName = "/dev/full";
    Click();
    ASSERT_EQ(recorder_.records().size(), 1u);
    EXPECT_EQ(recorder_.records()[0].text, "发送数据失败!");
    EXPECT_EQ(recorder_.records()[0].title, "Error");
  }
}

}  // namespace
