// Quellin's commands through the faults of its two port kinds: a serial port that is missing,
// held by another program, no device, or whose far side goes away in the middle of a write; a USB
// printer that is missing, held by another program, unplugged between connecting and the command,
// or unplugged in the middle of a write. For every row: the boxes shown, in order, the time
// against the row's bound, and nothing left behind once the window is disconnected again.
// With FAULT_MATRIX_TABLE set, every row appends its line to that markdown table.
#include <fcntl.h>
#include <linux/capability.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/faults/fault_parts.h"
#include "tests/faults/process_probe.h"
#include "tests/faults/result_table.h"
#include "tests/quellin/quellin_fixture.h"
#include "tests/support/fake_usb_tree.h"
#include "tests/support/netns.h"
#include "tests/support/pty_pair.h"

using namespace quellin;

namespace {

using Clock = std::chrono::steady_clock;

const char* const kPortFailed = "This port is being used or damaged";
const char* const kNoUsbDevice = "Unable to find a USB device";
const char* const kSendFailed = "Send datas failed!";

enum class Action { Connect, NameSet, PasswordSet, PasswordQuery };
enum class Port { Serial, Usb };
enum class Fault { Absent, Busy, NotCharDevice, VanishMidWrite, UnplugBetween, UnplugMidWrite };

struct Cell {
  const char* id;
  Action action;
  Port port;
  Fault fault;
  std::vector<const char*> boxes;  // in the order shown; empty: none
  int boundMs;
  int atLeastMs;
};

// How long a write waits on a full line before the far side goes away.
constexpr int kFarSideGoesAfterMs = 200;

const Cell kCells[] = {
    {"q_serial_absent_connect",
     Action::Connect,
     Port::Serial,
     Fault::Absent,
     {kPortFailed},
     200,
     0},
    {"q_serial_busy_connect", Action::Connect, Port::Serial, Fault::Busy, {kPortFailed}, 200, 0},
    {"q_serial_notchardev_connect",
     Action::Connect,
     Port::Serial,
     Fault::NotCharDevice,
     {kPortFailed},
     200,
     0},
    // The write fails when the far side goes; the reopen after every serial command fails too.
    {"q_serial_vanish_nameset",
     Action::NameSet,
     Port::Serial,
     Fault::VanishMidWrite,
     {kSendFailed, kPortFailed},
     1000,
     kFarSideGoesAfterMs},
    {"q_serial_vanish_passwordset",
     Action::PasswordSet,
     Port::Serial,
     Fault::VanishMidWrite,
     {kSendFailed, kPortFailed},
     1000,
     kFarSideGoesAfterMs},
    {"q_serial_vanish_passwordquery",
     Action::PasswordQuery,
     Port::Serial,
     Fault::VanishMidWrite,
     {kSendFailed, kPortFailed},
     1000,
     kFarSideGoesAfterMs},
    {"q_usb_absent_connect", Action::Connect, Port::Usb, Fault::Absent, {kNoUsbDevice}, 200, 0},
    // Found but not openable: the window goes to its connected state, and the commands find out.
    {"q_usb_busy_connect", Action::Connect, Port::Usb, Fault::Busy, {}, 200, 0},
    {"q_usb_busy_nameset", Action::NameSet, Port::Usb, Fault::Busy, {kSendFailed}, 200, 0},
    {"q_usb_busy_passwordset", Action::PasswordSet, Port::Usb, Fault::Busy, {kSendFailed}, 200, 0},
    {"q_usb_busy_passwordquery",
     Action::PasswordQuery,
     Port::Usb,
     Fault::Busy,
     {kPortFailed},
     200,
     0},
    // The USB printer is reopened before every command: it is found gone, and the window
    // disconnects.
    {"q_usb_unplugbetween_nameset",
     Action::NameSet,
     Port::Usb,
     Fault::UnplugBetween,
     {kNoUsbDevice},
     200,
     0},
    {"q_usb_unplugbetween_passwordset",
     Action::PasswordSet,
     Port::Usb,
     Fault::UnplugBetween,
     {kNoUsbDevice},
     200,
     0},
    {"q_usb_unplugbetween_passwordquery",
     Action::PasswordQuery,
     Port::Usb,
     Fault::UnplugBetween,
     {kNoUsbDevice},
     200,
     0},
    {"q_usb_unplugmidwrite_nameset",
     Action::NameSet,
     Port::Usb,
     Fault::UnplugMidWrite,
     {kSendFailed},
     1000,
     kFarSideGoesAfterMs},
    {"q_usb_unplugmidwrite_passwordset",
     Action::PasswordSet,
     Port::Usb,
     Fault::UnplugMidWrite,
     {kSendFailed},
     1000,
     kFarSideGoesAfterMs},
    {"q_usb_unplugmidwrite_passwordquery",
     Action::PasswordQuery,
     Port::Usb,
     Fault::UnplugMidWrite,
     {kSendFailed},
     1000,
     kFarSideGoesAfterMs},
};

constexpr int kSlackMs = 750;  // a loaded machine: two cores, sanitizers, other tests

void PrintTo(const Cell* cell, std::ostream* os) {
  *os << cell->id;
}

std::string Joined(const std::vector<std::string>& texts) {
  if (texts.empty()) return "(none)";
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "" : " / ") + t;
  return out;
}

void Record(const Cell& c, const std::string& shown, double took,
            const faulttest::ProcessSnapshot& before, const faulttest::ProcessSnapshot& after,
            bool passed) {
  const std::string row =
      faulttest::ResultRow(c.id, c.port == Port::Usb ? "USB" : "serial", "en", shown,
                           static_cast<long>(took * 1000), c.boundMs, before, after, passed);
  EXPECT_TRUE(faulttest::AppendResultRow(row)) << "the result table could not be written";
}

class QuellinFaultMatrix : public qtest::QuellinWindow,
                           public ::testing::WithParamInterface<const Cell*> {
 protected:
  // The port as the window is told it: a path typed into the port field, or "USB".
  std::string PortText(const Cell& c) {
    if (c.port == Port::Usb) return "USB";
    if (c.fault == Fault::Absent) return "/dev/no-such-port-" + std::to_string(getpid());
    if (c.fault == Fault::NotCharDevice) return regularFile_;
    return pty_.slavePath;
  }

  void Arrange(const Cell& c) {
    if (c.port == Port::Usb) tree_ = std::make_unique<testusb::FakeUsbTree>();
    if (c.fault == Fault::NotCharDevice) {
      regularFile_ = "/tmp/fault-matrix-file-" + std::to_string(getpid());
      const int fd = open(regularFile_.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0);
      close(fd);
    }
    if (c.fault == Fault::Absent || c.fault == Fault::NotCharDevice) return;
    pty_ = testpty::OpenPty();
    ASSERT_TRUE(pty_.master.valid());
    testpty::MakeRaw(pty_.master.get());
    if (tree_) tree_->Add({.name = "1-1", .printer = "lp0", .nodeTarget = pty_.slavePath});
    if (c.fault == Fault::Busy) {
      holder_ = std::make_unique<faulttest::HeldByAnotherProcess>(pty_.slavePath);
      ASSERT_TRUE(holder_->ok());
    }
    // A line that takes nothing more: the write waits until the far side goes.
    if (c.fault == Fault::VanishMidWrite || c.fault == Fault::UnplugMidWrite) {
      ASSERT_GT(testpty::FillUntilFull(pty_.slavePath), 0u);
    }
  }

  void TearDown() override {
    if (!regularFile_.empty()) unlink(regularFile_.c_str());
    QuellinWindow::TearDown();
  }

  testpty::PtyPair pty_;
  std::unique_ptr<testusb::FakeUsbTree> tree_;
  std::unique_ptr<faulttest::HeldByAnotherProcess> holder_;
  std::string regularFile_;
};

TEST_P(QuellinFaultMatrix, BoxesTimeAndNothingLeftBehind) {
  const Cell& c = *GetParam();
  ASSERT_TRUE(faulttest::ObjectTrackingActive());
  // A namespace of its own keeps the computer's network configuration out of the comparison.
  std::string why;
  if (!testnet::EnterPrivateNetns(&why) && testnet::RequireNetns())
    FAIL() << "cannot make a network namespace: " << why;
  Arrange(c);
  if (HasFatalFailure()) return;
  TypeEdit(IDC_NAME, "Printer");
  TypeEdit(IDC_PASSWORD, "1234");
  TypeInto(IDC_PORT, PortText(c));
  const faulttest::ProcessSnapshot before = faulttest::TakeSnapshot();

  // The USB printer driver's single open is stood in for by TIOCEXCL, which binds only openers
  // without CAP_SYS_ADMIN.
  std::unique_ptr<faulttest::WithoutCapability> restricted;
  if (c.port == Port::Usb && c.fault == Fault::Busy) {
    restricted = std::make_unique<faulttest::WithoutCapability>(CAP_SYS_ADMIN);
    ASSERT_TRUE(restricted->ok());
  }
  if (c.action != Action::Connect) {
    Click(IDC_CONNECTION);
    ASSERT_TRUE(g_bConnected) << "the prelude did not connect";
    ASSERT_TRUE(recorder.records().empty()) << recorder.records()[0].text;
    if (c.fault == Fault::UnplugBetween) {
      pty_.master.reset();
      tree_->Remove("1-1");
    }
  }
  // The far side goes kFarSideGoesAfterMs after the command starts, not earlier.
  const auto start = Clock::now();
  std::unique_ptr<faulttest::LaterOnAnotherThread> farSide;
  if (c.fault == Fault::VanishMidWrite || c.fault == Fault::UnplugMidWrite)
    farSide = std::make_unique<faulttest::LaterOnAnotherThread>(kFarSideGoesAfterMs,
                                                                [this] { pty_.master.reset(); });
  switch (c.action) {
    case Action::Connect:
      Click(IDC_CONNECTION);
      break;
    case Action::NameSet:
      Click(IDC_NAME_SET);
      break;
    case Action::PasswordSet:
      Click(IDC_PASSWORD_SET);
      break;
    case Action::PasswordQuery:
      Click(IDC_PASSWORD_QUERY);
      break;
  }
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  farSide.reset();
  const std::vector<std::string> shown = MessageTexts();
  // Disconnected again, the window holds nothing.
  if (g_bConnected) Click(IDC_CONNECTION);
  restricted.reset();
  const faulttest::ProcessSnapshot after = faulttest::TakeSnapshot();

  std::vector<std::string> expected(c.boxes.begin(), c.boxes.end());
  EXPECT_EQ(shown, expected);
  EXPECT_GE(took * 1000, c.atLeastMs) << "gave up before the far side went";
  EXPECT_LE(took * 1000, c.boundMs + kSlackMs) << "took longer than its bound";
  for (const std::string& what : faulttest::LeftBehind(before, after))
    ADD_FAILURE() << "left behind: " << what;
  Record(c, Joined(shown), took, before, after, !HasFailure());
}

std::vector<const Cell*> AllCells() {
  std::vector<const Cell*> cells;
  for (const Cell& c : kCells) cells.push_back(&c);
  return cells;
}

INSTANTIATE_TEST_SUITE_P(Cells, QuellinFaultMatrix, ::testing::ValuesIn(AllCells()),
                         [](const ::testing::TestParamInfo<const Cell*>& info) {
                           return std::string(info.param->id);
                         });

}  // namespace
