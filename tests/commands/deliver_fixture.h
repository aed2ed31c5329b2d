// Shared pieces of the command handler tests: the real main window on the offscreen platform,
// recorded message boxes, a virtual clock that can act inside a sleep, the interface language,
// ptys standing in for serial and parallel ports, and a fake USB tree whose printer node is a pty.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QDialog>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogkit/ipaddress.h"
#include "dialogkit/messagebox.h"
#include "gtest/gtest.h"
#include "platform/clock.h"
#include "tests/support/bytes.h"
#include "tests/support/fake_usb_tree.h"
#include "tests/support/fd_read.h"
#include "tests/support/language_scope.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_process.h"
#include "tests/support/tcp_peer.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/PosApp.h"
#include "tillora/window/PosDlg.h"

namespace cmdtest {

using namespace tillora;

using testbytes::Bytes;
using testbytes::ToHex;

constexpr std::uint32_t kLoopback = 0x7F000001;  // 127.0.0.1 as the address control gives it

// A virtual clock that also lets a test look at the world while the program sleeps.
class HookClock : public platform::VirtualClock {
 public:
  void Sleep(unsigned ms) override {
    platform::VirtualClock::Sleep(ms);
    if (onSleep) onSleep(ms);
  }
  std::function<void(unsigned)> onSleep;
};

// Installs a HookClock for the life of the object.
class ScopedVirtualClock {
 public:
  ScopedVirtualClock() { platform::SetClock(&clock_); }
  ~ScopedVirtualClock() { platform::SetClock(nullptr); }
  ScopedVirtualClock(const ScopedVirtualClock&) = delete;
  ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
  HookClock& clock() { return clock_; }
  const std::vector<unsigned>& sleeps() const { return clock_.sleeps(); }

 private:
  HookClock clock_;
};

using testlang::LanguageScope;

// The main window, built (OnInitDialog has run) but not running.
class MainWindow {
 public:
  MainWindow() { dlg.Create(); }
  CPosDlg dlg;

  void SetPrinterAddress(std::uint32_t address) { dlg.IpCtrl(IDC_PRINTER_IP).SetAddress(address); }
  void ClearPrinterAddress() { dlg.IpCtrl(IDC_PRINTER_IP).ClearAddress(); }
  // Content as the edit holds it (CR LF line breaks); the HEX box is set after the text, so that
  // the text itself raises no warning.
  void SetContent(const std::string& text, bool hex = false) {
    dlg.CheckDlgButton(IDC_HEX, 0);
    dlg.SetDlgItemText(IDC_CONTENT, text);
    dlg.CheckDlgButton(IDC_HEX, hex ? 1 : 0);
  }
  void SetRepeat(const std::string& text) { dlg.SetDlgItemText(IDC_REPEAT, text); }
};

// A pty whose slave passes bytes unchanged, read from the master side.
class Pty {
 public:
  Pty() : pair_(testpty::OpenPty()) {
    if (!pair_.master.valid()) return;
    fresh_ = testpty::SlaveSettings(pair_.master.get());
    testpty::MakeRaw(pair_.master.get());
  }
  // Back to the settings the terminal had when made, as a serial port has before any program set
  // it up: canonical input, XON/XOFF flow control, CR/LF changes on output. A link that does not
  // set the line up itself then delivers changed bytes.
  bool AsFreshSerialPort() const { return tcsetattr(pair_.master.get(), TCSANOW, &fresh_) == 0; }
  bool ok() const { return pair_.master.valid(); }
  const std::string& path() const { return pair_.slavePath; }
  int master() const { return pair_.master.get(); }
  void CloseMaster() { pair_.master.reset(); }
  // Everything that arrives until want bytes came, or quietMs passed without a byte.
  Bytes Read(std::size_t want, int quietMs = 1000) const {
    auto got = testio::ReadUntilQuiet(pair_.master.get(), want, quietMs);
    return Bytes(got.begin(), got.end());
  }
  // Whatever is waiting now (a short look, for "nothing was written").
  Bytes Drain(int quietMs = 100) const { return Read(SIZE_MAX, quietMs); }
  termios Settings() const { return testpty::SlaveSettings(pair_.master.get()); }

 private:
  testpty::PtyPair pair_;
  termios fresh_{};
};

// A fake USB bus holding the printer (vendor 067B, product 2305) with its node at target.
inline testusb::FakeDevice UsbPrinter(const std::string& name, const std::string& nodeTarget,
                                      const std::string& devnum = "2") {
  testusb::FakeDevice d;
  d.name = name;
  d.devnum = devnum;
  d.printer = "lp0";
  d.nodeTarget = nodeTarget;
  return d;
}

// One pty standing for the printer on every port but Enet: the serial and parallel names point at
// it, and a fake USB bus holds the printer with the pty as its node. Attach files the pty in the
// fake sysfs tree as the kind of device the port opens: a tty (a pty slave, which the kernel
// files nowhere), a parallel printer, or the USB printer driver's node.
class PtyPrinter {
 public:
  PtyPrinter() {
    if (pty.ok()) usb.Add(UsbPrinter("1-1", pty.path()));
  }
  bool ok() const { return pty.ok(); }
  // Points the window's port choice and names at this printer.
  void Attach(MainWindow& w, PortKind kind) {
    if (kind == PortKind::Com) {
      usb.ClearCharDeviceClass(pty.path());
      EXPECT_TRUE(pty.AsFreshSerialPort());
    }
    if (kind == PortKind::Lpt) usb.SetCharDeviceClass(pty.path(), "printer", "lp0");
    if (kind == PortKind::Usb) usb.SetCharDeviceClass(pty.path(), "usbmisc", "lp0");
    w.dlg.m_portKind = kind;
    w.dlg.m_comName = pty.path();
    w.dlg.m_lptName = pty.path();
  }
  Pty pty;
  testusb::FakeUsbTree usb;
};

// The far side of a serial line sees the rate with 8 data bits, no parity and one stop bit.
inline void ExpectLine8N1(const Pty& pty, speed_t speed) {
  const termios line = pty.Settings();
  EXPECT_EQ(cfgetospeed(&line), speed);
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB), 0u);
}

struct Message {
  std::string title;
  std::string text;
  dk::Icon icon;
};

inline std::string IconName(dk::Icon icon) {
  switch (icon) {
    case dk::Icon::None:
      return "none";
    case dk::Icon::Stop:
      return "stop";
    case dk::Icon::Exclamation:
      return "exclamation";
    case dk::Icon::Information:
      return "information";
  }
  return "?";
}

// Exactly one box, with this title, text and icon.
inline void ExpectOneMessage(const std::vector<dk::MessageRecord>& records, const Message& m) {
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].title, m.title);
  EXPECT_EQ(records[0].text, m.text);
  EXPECT_EQ(IconName(records[0].icon), IconName(m.icon));
  EXPECT_FALSE(records[0].ownerCaption.empty());  // owned by the main window
}

using testpeer::kBlackHole;
using testpeer::MakeBlackHole;

// Whether this process holds a descriptor of path open (a link not yet closed).
inline bool HoldsOpen(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path want = fs::weakly_canonical(path, ec);
  for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
    std::error_code ec2;
    if (fs::read_symlink(e.path(), ec2) == want) return true;
  }
  return false;
}

// The printer on the private loopback: print port only.
inline std::vector<std::string> SimOnLoopback(std::vector<std::string> more = {}) {
  std::vector<std::string> o = {"--bind", "127.0.0.1", "--port-config", "off"};
  o.insert(o.end(), more.begin(), more.end());
  return o;
}

// The main window in Chinese on a virtual clock, aimed at the virtual printer on the private
// loopback, shown, with its message boxes recorded. A fixture that adds to SetUp calls this one
// first and stops when it skipped or failed.
class WindowAtSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NETNS_OR_SKIP();
    platform::SetClock(&clock_);
    SetCurrentLanguage(Language::SimplifiedChinese);
    sim_ = std::make_unique<testsim::SimProcess>(SimOnLoopback());
    ASSERT_TRUE(sim_->ready()) << sim_->failure();
    dlg_.Create();
    dlg_.IpCtrl(IDC_PRINTER_IP).SetAddress(kLoopback);
    dlg_.window()->show();
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    SetCurrentLanguage(Language::SimplifiedChinese);
  }

  // What the printer received on its n-th connection to the print port, once it closed.
  std::string Conn(int n) {
    EXPECT_TRUE(sim_->WaitForClose("9100", n)) << "connection " << n;
    return testbytes::ToHex(sim_->Received("9100", n));
  }

  platform::VirtualClock clock_;
  dk::ScopedRecorder recorder_;
  std::unique_ptr<testsim::SimProcess> sim_;
  CPosDlg dlg_;
};

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace cmdtest
