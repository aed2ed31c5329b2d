// The window and the command line send the same bytes: every printing and device command, done
// once by the real main window and once by tillora-cli, over every port kind it supports (TCP to
// the virtual printer on the private loopback, COM and LPT on a pty, USB on a fake sysfs node
// whose printer node is a pty), and what the printer side recorded compared byte for byte.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QtTest/QTest>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/commands/deliver_fixture.h"
#include "tests/commands/usb_single_open.h"
#include "tests/support/modal_hook.h"
#include "tillora/cli/CliMain.h"

using namespace cmdtest;

namespace {

struct Command {
  const char* name;
  std::vector<std::string> args;           // the command line after --port and --model
  std::function<void(MainWindow&)> click;  // the same in the window
  int connections = 1;                     // how many the command opens on the network
};

void SelectModel(MainWindow& w, int index) {
  w.dlg.ComboSetCurSel(IDC_MODEL, index);
  w.dlg.OnModelSelChange();
  w.dlg.OnModelKillFocus();
}

void Click(dk::CDialog& d, int id) {
  QTest::mouseClick(static_cast<QAbstractButton*>(d.GetDlgItem(id)), Qt::LeftButton);
}

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"print",
       {"print", "Hello 打印"},
       [](MainWindow& w) {
         w.SetContent("Hello 打印");
         w.dlg.OnPrint();
       }},
      {"print-repeat",
       {"print", "x", "--repeat", "3"},
       [](MainWindow& w) {
         w.SetContent("x");
         w.SetRepeat("3");
         w.dlg.OnPrint();
       }},
      {"print-hex",
       {"print", "--hex", "1B 40 41 42 0A"},
       [](MainWindow& w) {
         w.SetContent("1B 40 41 42 0A", true);
         w.dlg.OnPrint();
       }},
      {"cut",
       {"--model", "RIR80", "cut"},
       [](MainWindow& w) {
         SelectModel(w, 2);
         w.dlg.OnCutter();
       }},
      {"drawer", {"drawer"}, [](MainWindow& w) { w.dlg.OnOpDrawer(); }},
      {"barcode",
       {"barcode", "EAN13", "4 7 1 0 1 2 3 4 5 6 7 8", "--height", "80"},
       [](MainWindow& w) {
         w.dlg.ComboSetCurSel(IDC_BARCODE_TYPE, 1);
         w.dlg.OnSelchangeBarCodeType();
         w.SetContent("4 7 1 0 1 2 3 4 5 6 7 8");
         w.dlg.SetDlgItemText(IDC_HEIGHT, "80");
         w.dlg.OnKillfocusHeight();
         w.dlg.OnPrintBarCode();
       },
       2},
      {"barcode-hex",
       {"barcode", "CODE128", "--hex", "7b 42 32 33 34"},
       [](MainWindow& w) {
         w.dlg.ComboSetCurSel(IDC_BARCODE_TYPE, 6);
         w.SetContent("7b 42 32 33 34", true);
         w.dlg.OnPrintBarCode();
       }},
      {"test-page", {"test-page"}, [](MainWindow& w) { w.dlg.OnTraditionalChineseTest(); }},
      {"drawer-mode",
       {"drawer-mode", "ring-paperless"},
       [](MainWindow& w) {
         testmodal::ScopedHook hook([](dk::CDialog& d) {
           Click(d, IDC_DRAWER_RING_PAPERLESS);
           Click(d, dk::IDOK);
         });
         w.dlg.TriggerMenuCommand(ID_DRAWER_FUNCTION_SET);
       }},
  };
  return commands;
}

int Cli(std::vector<std::string> args, std::string* err = nullptr) {
  args.insert(args.begin(), "tillora-cli");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in;
  std::ostringstream out, errs;
  const int rc = tillora::cli::CliMain(static_cast<int>(argv.size()), argv.data(), in, out, errs);
  if (err) *err = errs.str();
  return rc;
}

class SameBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClock(&clock_);
    clock_.SetNow({2026, 12, 29, 1, 2, 3});
  }
  void TearDown() override { platform::SetClock(nullptr); }
  HookClock clock_;
  dk::ScopedRecorder recorder_;
};

TEST_F(SameBytes, OverTcpToTheVirtualPrinter) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim(SimOnLoopback());
  ASSERT_TRUE(sim.ready()) << sim.failure();
  int conn = 0;
  const auto took = [&](int n) {
    // The next n connections the printer had, one after the other.
    std::string hex;
    for (int i = 0; i < n; ++i) {
      ++conn;
      EXPECT_TRUE(sim.WaitForClose("9100", conn)) << "connection " << conn;
      hex += ToHex(sim.Received("9100", conn)) + "|";
    }
    return hex;
  };
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    {
      MainWindow w;
      w.SetPrinterAddress(kLoopback);
      c.click(w);
    }
    const std::string window = took(c.connections);
    std::vector<std::string> args = {"--port", "enet:127.0.0.1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string err;
    EXPECT_EQ(Cli(args, &err), 0) << err;
    EXPECT_EQ(took(c.connections), window);
  }
  EXPECT_EQ(sim.Connections("9100").size(), static_cast<std::size_t>(conn));
  EXPECT_TRUE(recorder_.records().empty());
}

TEST_F(SameBytes, OverComLptAndUsb) {
  for (PortKind kind : {PortKind::Com, PortKind::Lpt, PortKind::Usb}) {
    SCOPED_TRACE(PortKindName(kind));
    for (const Command& c : Commands()) {
      SCOPED_TRACE(c.name);
      PtyPrinter printer;
      ASSERT_TRUE(printer.ok());
      // A USB printer node takes one opener at a time, as the kernel's driver keeps it: the
      // command line reaches it only once the window has let go of its kept link.
      std::optional<cmdtest::SingleOpenNode> node;
      std::optional<testcap::WithoutCapability> noAdmin;
      if (kind == PortKind::Usb) {
        node.emplace(printer.pty.path());
        noAdmin.emplace(CAP_SYS_ADMIN);
        ASSERT_TRUE(node->ok() && noAdmin->ok());
      }
      std::string window;
      {
        MainWindow w;
        printer.Attach(w, kind);
        c.click(w);
        if (node) node->Sync();
        w.dlg.m_usbLink.Close();
        window = ToHex(printer.pty.Drain(300));
      }
      if (node) node->Sync();
      if (kind == PortKind::Com) {
        ASSERT_TRUE(printer.pty.AsFreshSerialPort());
      }
      const std::string port = kind == PortKind::Com   ? "com:" + printer.pty.path()
                               : kind == PortKind::Lpt ? "lpt:" + printer.pty.path()
                                                       : "usb";
      std::vector<std::string> args = {"--port", port};
      args.insert(args.end(), c.args.begin(), c.args.end());
      std::string err;
      EXPECT_EQ(Cli(args, &err), 0) << err;
      EXPECT_FALSE(window.empty());
      EXPECT_EQ(ToHex(printer.pty.Drain(300)), window);
    }
  }
  EXPECT_TRUE(recorder_.records().empty());
}

}  // namespace
