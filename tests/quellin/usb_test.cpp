// The window over USB: a fake sysfs tree whose printer node is a real pty, the module's side
// being the master.
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "platform/clock.h"
#include "tests/quellin/quellin_fixture.h"
#include "tests/support/fake_usb_tree.h"
#include "tests/support/fd_read.h"
#include "tests/support/pty_pair.h"

using namespace quellin;

namespace {

namespace fs = std::filesystem;
using qtest::Bytes;
using qtest::DeviceOf;

// A printer's far side: what its USB node receives.
struct Printer {
  Printer() : pty(testpty::OpenPty()) { testpty::MakeRaw(pty.master.get()); }
  Bytes Received(std::size_t want, int timeoutMs = 300) {
    return testio::ReadUntilQuiet(pty.master.get(), want, timeoutMs);
  }
  testpty::PtyPair pty;
};

class QuellinUsb : public qtest::QuellinWindow {
 protected:
  void AddPrinter(const std::string& name, const std::string& lp, const std::string& node) {
    tree.Add({.name = name, .printer = lp, .nodeTarget = node});
  }
  // Points the printer node at another device, as a replug would.
  void Retarget(const std::string& lp, const std::string& node) {
    fs::remove(tree.dev() / "usb" / lp);
    fs::create_symlink(node, tree.dev() / "usb" / lp);
    tree.SetCharDeviceClass(node, "usbmisc", lp);
  }
  void ConnectUsb() {
    TypeInto(IDC_PORT, "USB");
    Click(IDC_CONNECTION);
  }
  void ExpectOnly(const char* text) {
    ASSERT_EQ(recorder.records().size(), 1u);
    EXPECT_EQ(recorder.records()[0].text, text);
    EXPECT_EQ(recorder.records()[0].title, "Quellin");
    EXPECT_EQ(recorder.records()[0].icon, dk::Icon::None);
  }

  testusb::FakeUsbTree tree;
};

TEST_F(QuellinUsb, ConnectOpensTheFirstPrinterAndHidesTheBaudRateUntilDisconnected) {
  Printer first, second;
  AddPrinter("1-10", "lp1", second.pty.slavePath);
  AddPrinter("1-2", "lp0", first.pty.slavePath);
  ConnectUsb();
  EXPECT_TRUE(recorder.records().empty());
  ExpectState(LinkView::ConnectedUsb);
  EXPECT_EQ(DeviceOf(g_hLink.fd()), DeviceOf(first.pty.slavePath));
  EXPECT_FALSE(platform::OpenCharDevice(first.pty.slavePath, {}, nullptr).valid())
      << "held for this program alone";

  Click(IDC_CONNECTION);
  ExpectState(LinkView::Disconnected);

  // After a serial connection too, disconnecting shows the baud rate.
  Printer serial;
  TypeInto(IDC_PORT, serial.pty.slavePath);
  Click(IDC_CONNECTION);
  ExpectState(LinkView::ConnectedSerial);
  Click(IDC_CONNECTION);
  ExpectState(LinkView::Disconnected);
}

TEST_F(QuellinUsb, CommandsReopenThePrinterBeforeTheirBytes) {
  Printer before, after;
  AddPrinter("1-1", "lp0", before.pty.slavePath);
  ConnectUsb();
  Retarget("lp0", after.pty.slavePath);

  dlg.SetDlgItemText(IDC_NAME, "AB");
  Click(IDC_NAME_SET);
  EXPECT_EQ(after.Received(6), (Bytes{0x1F, 0x11, 0x08, 0x02, 'A', 'B'}));
  EXPECT_TRUE(before.Received(1, 50).empty()) << "the link was reopened before the write";
  ExpectState(LinkView::ConnectedUsb);
  EXPECT_EQ(DeviceOf(g_hLink.fd()), DeviceOf(after.pty.slavePath)) << "and stays open";

  Retarget("lp0", before.pty.slavePath);
  dlg.SetDlgItemText(IDC_PASSWORD, "1234");
  Click(IDC_PASSWORD_SET);
  EXPECT_EQ(before.Received(8), (Bytes{0x1F, 0x11, 0x09, 0x04, '1', '2', '3', '4'}));
  EXPECT_TRUE(after.Received(1, 50).empty());

  Retarget("lp0", after.pty.slavePath);
  platform::VirtualClock clock;
  platform::SetClock(&clock);
  Click(IDC_PASSWORD_QUERY);
  platform::SetClock(nullptr);
  EXPECT_EQ(after.Received(3), (Bytes{0x1F, 0x11, 0x0A}));
  EXPECT_TRUE(before.Received(1, 50).empty());
  ASSERT_EQ(recorder.records().size(), 1u);
  EXPECT_EQ(recorder.records()[0].text, "The Bluetooth module did not answer within 1 second.");
  ExpectState(LinkView::ConnectedUsb);
}

TEST_F(QuellinUsb, QueryShowsWhatThePrinterAnswers) {
  Printer printer;
  AddPrinter("1-1", "lp0", printer.pty.slavePath);
  ConnectUsb();
  // The printer answers as soon as the query comes, on the node reopened for it.
  std::thread module([&] {
    if (qtest::ReadAcrossReopen(printer.pty.master.get(), 3, 3000).size() == 3) {
      const Bytes answer = {'6', '6', '6', '6'};
      (void)!write(printer.pty.master.get(), answer.data(), answer.size());
    }
  });
  Click(IDC_PASSWORD_QUERY);
  module.join();
  ASSERT_EQ(recorder.records().size(), 1u);
  EXPECT_EQ(recorder.records()[0].text,
            "The Bluetooth module answered (4 bytes).\nText: 6666\nHexadecimal: 36 36 36 36");
  EXPECT_EQ(recorder.records()[0].icon, dk::Icon::Information);
  ExpectState(LinkView::ConnectedUsb);
}

TEST_F(QuellinUsb, WithoutAPrintingDeviceTheMessageShowsAndTheWindowStaysDisconnected) {
  // No printer driver loaded at all: there is no usbmisc class in sysfs.
  ConnectUsb();
  ExpectOnly("Unable to find a USB device");
  ExpectState(LinkView::Disconnected);
  EXPECT_FALSE(fs::exists(tree.sys() / "class/usbmisc"));

  // A USB device that no printer driver holds is no printing device either.
  recorder.recorder().records.clear();
  tree.Add({.name = "1-1", .vendor = "1a86", .product = "7523"});
  ConnectUsb();
  ExpectOnly("Unable to find a USB device");
  ExpectState(LinkView::Disconnected);
}

TEST_F(QuellinUsb, PrinterUnpluggedBeforeACommandLeavesTheWindowDisconnected) {
  Printer printer;
  AddPrinter("1-1", "lp0", printer.pty.slavePath);
  ConnectUsb();
  tree.Remove("1-1");
  dlg.SetDlgItemText(IDC_NAME, "AB");
  Click(IDC_NAME_SET);
  ExpectOnly("Unable to find a USB device");
  ExpectState(LinkView::Disconnected);
  EXPECT_TRUE(printer.Received(1, 50).empty()) << "the write went to no device";
}

TEST_F(QuellinUsb, HardwareIdentifierThatCannotBeReadEndsSilently) {
  Printer printer;
  AddPrinter("1-1", "lp0", printer.pty.slavePath);
  fs::remove(tree.sys() / "devices/usb1/1-1/bcdDevice");
  ConnectUsb();
  EXPECT_TRUE(recorder.records().empty());
  ExpectState(LinkView::Disconnected);
}

TEST_F(QuellinUsb, NodeThatCannotBeOpenedConnectsWithTheInvalidHandle) {
  testfs::TempDir dir;
  const fs::path file = dir.path() / "not-a-device";
  testfs::WriteFile(file, "keep");
  const struct {
    const char* what;
    std::string node;  // "" = no node at all
  } cases[] = {{"no node", ""}, {"a regular file", file.string()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tree.Add({.name = "1-1", .printer = "lp0", .nodeTarget = c.node});
    recorder.recorder().records.clear();
    ConnectUsb();
    EXPECT_TRUE(recorder.records().empty()) << "the failed open itself is not reported";
    ExpectState(LinkView::ConnectedUsbOpenFailed);
    if (c.node.empty()) {
      EXPECT_FALSE(fs::exists(tree.dev() / "usb/lp0")) << "never created";
    }

    // The query finds the invalid handle: the message, nothing written, and the handle zero
    // while the window keeps its connected look.
    Click(IDC_PASSWORD_QUERY);
    ExpectOnly("This port is being used or damaged");
    EXPECT_TRUE(g_hLink.IsZero());
    EXPECT_TRUE(g_bConnected);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_CONNECTION), " Disconnect ");
    EXPECT_TRUE(dlg.IsDlgItemEnabled(IDC_PASSWORD_QUERY));

    // A setting reopens first: the open fails again, and the write that cannot go out says so.
    recorder.recorder().records.clear();
    dlg.SetDlgItemText(IDC_NAME, "AB");
    Click(IDC_NAME_SET);
    ExpectOnly("Send datas failed!");
    ExpectState(LinkView::ConnectedUsbOpenFailed);
    Click(IDC_CONNECTION);
    ExpectState(LinkView::Disconnected);
    tree.Remove("1-1");
  }
  EXPECT_EQ(testfs::ReadFile(file), "keep");

  // Once the node can be opened, the next setting reaches the printer.
  tree.Add({.name = "1-1", .printer = "lp0"});
  ConnectUsb();
  ExpectState(LinkView::ConnectedUsbOpenFailed);
  Printer printer;
  Retarget("lp0", printer.pty.slavePath);
  dlg.SetDlgItemText(IDC_NAME, "OK");
  Click(IDC_NAME_SET);
  EXPECT_EQ(printer.Received(6), (Bytes{0x1F, 0x11, 0x08, 0x02, 'O', 'K'}));
  ExpectState(LinkView::ConnectedUsb);
}

}  // namespace
