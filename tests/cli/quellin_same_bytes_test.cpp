// Quellin's window and the command line send the Bluetooth module the same bytes: each module
// command done once through the real Quellin window on the offscreen platform (connect, the
// command's button, disconnect) and once by tillora-cli, over each port kind the module tool
// has: a serial port (a pty that starts as a serial port does, XON/XOFF on) and the first USB
// printer (a fake sysfs tree whose printer node is a pty that takes one opener at a time). The
// module's side records every byte and answers the password query; the recordings and the line
// settings each side left are compared.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/commands/usb_single_open.h"
#include "tests/quellin/quellin_fixture.h"
#include "tests/support/bytes.h"
#include "tests/support/fake_usb_tree.h"
#include "tests/support/pty_pair.h"
#include "tillora/cli/CliMain.h"

namespace {

using namespace std::chrono_literals;
using namespace quellin;
using testbytes::ToHex;

// The module at the far end of the pty: records what arrives, across the program's reopens of
// the slave, and answers each password query with its password.
class Module {
 public:
  Module() : pty_(testpty::OpenPty()) {
    if (!pty_.master.valid()) return;
    fresh_ = testpty::SlaveSettings(pty_.master.get());
    fresh_.c_iflag |= IXON | IXOFF;  // as a serial port starts
    thread_ = std::thread([this] { Listen(); });
  }
  ~Module() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool ok() const { return pty_.master.valid(); }
  const std::string& path() const { return pty_.slavePath; }
  // The line back to how it was before any program set it up.
  bool Fresh() const { return tcsetattr(pty_.master.get(), TCSANOW, &fresh_) == 0; }
  // Bytes unchanged both ways, as a USB printer node passes them.
  bool Raw() const { return testpty::MakeRaw(pty_.master.get()); }
  termios Line() const { return testpty::SlaveSettings(pty_.master.get()); }
  // What arrived since the last call, once nothing more came for quietMs.
  std::string Take(int quietMs = 100) {
    std::size_t seen = SIZE_MAX;
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(quietMs));
      std::lock_guard<std::mutex> lock(mutex_);
      if (got_.size() == seen) break;
      seen = got_.size();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string hex = ToHex(got_);
    got_.clear();
    answered_ = 0;
    return hex;
  }

 private:
  void Listen() {
    const testbytes::Bytes query = {0x1F, 0x11, 0x0A};
    while (!stop_) {
      pollfd p{pty_.master.get(), POLLIN, 0};
      if (poll(&p, 1, 10) != 1) continue;
      unsigned char buf[256];
      const ssize_t n = read(pty_.master.get(), buf, sizeof buf);
      if (n <= 0) {  // the slave is closed for now (a reopen)
        std::this_thread::sleep_for(1ms);
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      got_.insert(got_.end(), buf, buf + n);
      if (got_.size() >= answered_ + query.size() &&
          std::equal(query.begin(), query.end(), got_.end() - 3)) {
        answered_ = got_.size();
        const char answer[] = "6666";
        (void)!write(pty_.master.get(), answer, 4);
      }
    }
  }

  testpty::PtyPair pty_;
  termios fresh_{};
  std::mutex mutex_;
  testbytes::Bytes got_;
  std::size_t answered_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Command {
  const char* name;
  std::vector<std::string> args;  // after --port
  int button;
  int edit;  // the text box the button sends, 0 for none
  std::string text;
  std::string want;  // what the module receives, in hexadecimal
};

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"bt-name",
       {"bt-name", "Counter-0"},
       IDC_NAME_SET,
       IDC_NAME,
       "Counter-0",
       "1F110809436F756E7465722D30"},
      {"bt-name-gbk",
       {"bt-name", "收银台 2"},
       IDC_NAME_SET,
       IDC_NAME,
       "收银台 2",
       "1F110808CAD5D2F8CCA82032"},
      {"bt-password",
       {"bt-password", "1230"},
       IDC_PASSWORD_SET,
       IDC_PASSWORD,
       "1230",
       "1F11090431323330"},
      {"bt-ask", {"bt-ask"}, IDC_PASSWORD_QUERY, 0, "", "1F110A"},
  };
  return commands;
}

int Cli(std::vector<std::string> args, std::string* err) {
  args.insert(args.begin(), {"tillora-cli", "--lang", "en"});
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in;
  std::ostringstream out, errs;
  const int rc = tillora::cli::CliMain(static_cast<int>(argv.size()), argv.data(), in, out, errs);
  *err = errs.str();
  return rc;
}

class QuellinSameBytes : public qtest::QuellinWindow {
 protected:
  // The command through the window: connect, its text and button, disconnect.
  void ThroughTheWindow(const Command& c, const std::string& port, const std::string& baud,
                        const cmdtest::SingleOpenNode* node) {
    TypeInto(IDC_PORT, port);
    if (!baud.empty()) TypeInto(IDC_BAUD, baud);
    Click(IDC_CONNECTION);
    if (node) node->Sync();
    ASSERT_TRUE(g_bConnected);
    if (c.edit) dlg.SetDlgItemText(c.edit, c.text);
    Click(c.button);
    if (node) node->Sync();
    Click(IDC_CONNECTION);
    if (node) node->Sync();
    ASSERT_FALSE(g_bConnected);
  }
};

TEST_F(QuellinSameBytes, OverASerialPort) {
  for (const std::string baud : {"9600", "19200"}) {
    for (const Command& c : Commands()) {
      SCOPED_TRACE(std::string(c.name) + " at " + baud);
      Module module;
      ASSERT_TRUE(module.ok() && module.Fresh());
      recorder.recorder().records.clear();
      ThroughTheWindow(c, module.path(), baud, nullptr);
      const std::string window = module.Take();
      const termios windowLine = module.Line();
      const std::vector<std::string> told = MessageTexts();

      ASSERT_TRUE(module.Fresh());
      std::vector<std::string> args = {"--port", "com:" + module.path() + ":" + baud};
      args.insert(args.end(), c.args.begin(), c.args.end());
      std::string err;
      EXPECT_EQ(Cli(args, &err), 0) << err;
      EXPECT_EQ(module.Take(), window);
      EXPECT_EQ(window, c.want);
      // The same line: rate, 8N1, CTS flow, no software flow.
      const termios cliLine = module.Line();
      EXPECT_EQ(cfgetospeed(&cliLine), cfgetospeed(&windowLine));
      EXPECT_EQ(cfgetospeed(&cliLine), baud == "9600" ? B9600 : B19200);
      EXPECT_EQ(cliLine.c_cflag, windowLine.c_cflag);
      EXPECT_EQ(cliLine.c_iflag, windowLine.c_iflag);
      EXPECT_EQ(cliLine.c_oflag, windowLine.c_oflag);
      EXPECT_EQ(cliLine.c_lflag, windowLine.c_lflag);
      if (c.button == IDC_PASSWORD_QUERY) {
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0],
                  "The Bluetooth module answered (4 bytes).\nText: 6666\nHexadecimal: 36 36 36 36");
      } else {
        EXPECT_TRUE(told.empty()) << told[0];
      }
    }
  }
}

TEST_F(QuellinSameBytes, OverTheFirstUsbPrinter) {
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    Module module;
    ASSERT_TRUE(module.ok() && module.Raw());
    testusb::FakeUsbTree tree;
    tree.Add({.name = "1-1", .printer = "lp0", .nodeTarget = module.path()});
    cmdtest::SingleOpenNode node(module.path());
    testcap::WithoutCapability noAdmin(CAP_SYS_ADMIN);
    ASSERT_TRUE(node.ok() && noAdmin.ok());
    recorder.recorder().records.clear();

    // While the window holds the printer, the command line cannot have it: nothing is sent.
    TypeInto(IDC_PORT, "USB");
    Click(IDC_CONNECTION);
    node.Sync();
    ASSERT_TRUE(g_bConnected);
    std::string err;
    std::vector<std::string> args = {"--port", "usb"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(Cli(args, &err), 1);
    EXPECT_NE(err.find("busy"), std::string::npos) << err;
    Click(IDC_CONNECTION);
    node.Sync();
    EXPECT_EQ(module.Take(50), "") << "nothing reached the printer";

    ThroughTheWindow(c, "USB", "", &node);
    const std::string window = module.Take();
    EXPECT_EQ(Cli(args, &err), 0) << err;
    node.Sync();
    EXPECT_EQ(module.Take(), window);
    EXPECT_EQ(window, c.want);
  }
}

}  // namespace
