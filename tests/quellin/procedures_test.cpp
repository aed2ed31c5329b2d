// The procedures without any window: real ptys as the module's serial port, everything they say
// caught by a recording report. This program links no Qt, as a command line would.
#include <linux/capability.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/serial.h"
#include "quellin/procedures/ModuleProcedures.h"
#include "tests/support/bytes.h"
#include "tests/support/capability_scope.h"
#include "tests/support/fd_read.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_dir.h"

using namespace quellin;

namespace {

using testbytes::Ascii;
using testbytes::Bytes;
using testbytes::Concat;
using testbytes::ToHex;

const char* ViewName(LinkView view) {
  switch (view) {
    case LinkView::Disconnected:
      return "disconnected";
    case LinkView::ConnectedSerial:
      return "serial";
    case LinkView::ConnectedUsb:
      return "usb";
    case LinkView::ConnectedUsbOpenFailed:
      return "usb-unopened";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new state is not handled.
  return "?";
}

// Every call of the report, in order, one line each.
class RecordingReport : public ModuleReport {
 public:
  // The title is checked here for every notice, so the tests need not repeat it. The text joins
  // the ordered events, while the whole notice is kept for its severity and reason.
  void Tell(const Notice& n) override {
    EXPECT_EQ(n.title, "Quellin");
    events.push_back("tell " + n.text);
    notices.push_back(n);
  }
  void BusyBegin() override { events.push_back("busy"); }
  void BusyEnd() override { events.push_back("idle"); }
  void LinkChanged(LinkView view) override {
    events.push_back(std::string("link ") + ViewName(view));
  }
  // The span is turned into text at once, so nothing here refers to the caller's bytes after the
  // call.
  void Answer(std::span<const std::uint8_t> bytes) override {
    events.push_back("answer " + ToHex(bytes));
  }

  // One list for all kinds of call, so a comparison checks their order as well as their content.
  std::vector<std::string> events;
  std::vector<Notice> notices;
};

// A choice that is not USB, at a rate the procedures accept; tests of a bad rate build their
// PortChoice themselves.
PortChoice Serial(const std::string& name) {
  return PortChoice{false, name, 115200};
}

// The descriptor is a temporary that closes at the end of the statement, so the probe itself does
// not keep the port.
bool FreeForAnExclusiveOpen(const std::string& path) {
  return platform::OpenCharDevice(path, {}, nullptr).valid();
}

class QuellinProcedures : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty.master.valid()); }
  // Callers ask for one byte more than they expect: a surplus byte then breaks the comparison, and
  // when none comes the read ends with what has arrived.
  Bytes Received(std::size_t want) { return testio::ReadUntilQuiet(pty.master.get(), want, 300); }

  // Opened when the fixture is built, once for each test, so SetUp can already check it. The test
  // holds the master as the module's side; the procedures open the slave by its path.
  testpty::PtyPair pty = testpty::OpenPty();
  RecordingReport report;
};

TEST_F(QuellinProcedures, OneCommandOpensSendsAndClosesTheSerialPort) {
  const struct {
    ModuleCommand command;
    const char* text;
    Bytes wire;
  } cases[] = {
      {ModuleCommand::SetName, "Shop 1", Concat({{0x1F, 0x11, 0x08, 0x06}, Ascii("Shop 1")})},
      {ModuleCommand::SetPassword, "1234", Concat({{0x1F, 0x11, 0x09, 0x04}, Ascii("1234")})},
      // GBK on the wire: two bytes for each Chinese character.
      {ModuleCommand::SetName, "收银", {0x1F, 0x11, 0x08, 0x04, 0xCA, 0xD5, 0xD2, 0xF8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingReport r;
    EXPECT_EQ(RunModuleCommand({c.command, Serial(pty.slavePath), c.text}, r), Outcome::Done);
    // The port is closed by now, but the bytes can still be read because the test keeps the master
    // open.
    EXPECT_EQ(Received(c.wire.size() + 1), c.wire);
    // A single busy and idle pair encloses the opening, the sending and the closing.
    EXPECT_EQ(r.events,
              (std::vector<std::string>{"busy", "link serial", "link disconnected", "idle"}));
    EXPECT_TRUE(FreeForAnExclusiveOpen(pty.slavePath)) << "the port is given back";
  }
}

TEST_F(QuellinProcedures, AHeldLinkIsReopenedAfterEachSerialCommand) {
  LinkState link;
  const PortChoice port = Serial(pty.slavePath);
  EXPECT_EQ(Connect(link, port, report), LinkView::ConnectedSerial);
  EXPECT_TRUE(link.connected);
  EXPECT_EQ(SetModuleName(link, port, "A", report), Outcome::Done);
  // The command closed the port and opened it again, so the caller's link is usable as before
  // without another Connect.
  EXPECT_TRUE(link.connected && link.handle.IsOpen());
  Disconnect(link, report);
  EXPECT_TRUE(!link.connected && link.handle.IsZero());
  // Read only after the disconnect: the five bytes outlive both the reopen and the final close.
  EXPECT_EQ(Received(6), (Bytes{0x1F, 0x11, 0x08, 0x01, 'A'}));
  // Each row is one procedure: Connect, SetModuleName, Disconnect. Each has its own busy and idle
  // pair, and the middle row shows the reopen.
  EXPECT_EQ(report.events,
            (std::vector<std::string>{"busy", "link serial", "idle",                       //
                                      "busy", "link disconnected", "link serial", "idle",  //
                                      "busy", "link disconnected", "idle"}));
}

TEST_F(QuellinProcedures, TheQueryGivesTheAnswerBytesBeforeTheNoticeThatDescribesThem) {
  const struct {
    const char* name;
    Bytes answer;
    Outcome outcome;
    std::vector<std::string> said;
    Severity severity;
  } cases[] = {
      {"answered",
       Ascii("1234"),
       Outcome::Done,
       {"answer 31323334",
        "tell The Bluetooth module answered (4 bytes).\nText: 1234\nHexadecimal: 31 32 33 34"},
       Severity::Information},
      {"silent",
       {},
       Outcome::NoAnswer,
       {"tell The Bluetooth module did not answer within 1 second."},
       Severity::Warning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingReport r;
    // The module's part needs its own thread because RunModuleCommand blocks while it waits for
    // the answer. It replies only after exactly the three query bytes; in the silent case it
    // writes nothing and the wait runs out.
    std::thread module([&] {
      if (testio::ReadUntilQuiet(pty.master.get(), 3, 2000) == Bytes{0x1F, 0x11, 0x0A} &&
          !c.answer.empty()) {
        EXPECT_EQ(write(pty.master.get(), c.answer.data(), c.answer.size()),
                  static_cast<ssize_t>(c.answer.size()));
      }
    });
    // EXPECT and not ASSERT: leaving the test before the join would destroy a running thread
    // object, which ends the program.
    EXPECT_EQ(RunModuleCommand({ModuleCommand::AskPassword, Serial(pty.slavePath), ""}, r),
              c.outcome);
    module.join();
    std::vector<std::string> expected{"busy", "link serial"};
    expected.insert(expected.end(), c.said.begin(), c.said.end());
    // What was said must come before the link closes, the raw answer ahead of its description.
    expected.insert(expected.end(), {"link disconnected", "idle"});
    EXPECT_EQ(r.events, expected);
    ASSERT_EQ(r.notices.size(), 1u);
    EXPECT_EQ(r.notices[0].severity, c.severity);
    // Silence is not a system error, so neither case carries a reason.
    EXPECT_EQ(r.notices[0].reason, "");
  }
}

TEST_F(QuellinProcedures, APortThatCannotBeOpenedIsToldWithTheSystemsReason) {
  testfs::TempDir dir("quellin-procedures");
  const std::string regular = (dir.path() / "not-a-port").string();
  // The temporary stream is closed at the end of this statement, which leaves a regular file that
  // exists but is not a device.
  std::ofstream(regular) << "x";
  // Held by another opener: without CAP_SYS_ADMIN the kernel refuses the open itself (TIOCEXCL);
  // with it, the open gets through and the lock on the device refuses.
  platform::UniqueFd holder = platform::OpenCharDevice(pty.slavePath, {}, nullptr);
  // The holder must live through the whole loop, since the last two cases depend on the port being
  // taken.
  ASSERT_TRUE(holder.valid());
  const struct {
    const char* name;
    std::string port;
    // True drops CAP_SYS_ADMIN for the case. The "locked" row needs that capability to get past
    // the open, so it holds only where the test runs with it.
    bool withoutRight;
    std::string reason;
  } cases[] = {
      {"missing", "/dev/quellin-no-such-port", false,
       "/dev/quellin-no-such-port: No such file or directory"},
      {"regular file", regular, false, regular + ": not a character device"},
      {"busy", pty.slavePath, true, pty.slavePath + ": Device or resource busy"},
      {"locked", pty.slavePath, false, pty.slavePath + ": in use by another program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop so that the restriction ends with its case; the "locked" row after
    // "busy" needs the right back.
    std::optional<testcap::WithoutCapability> restricted;
    if (c.withoutRight) {
      ASSERT_TRUE(restricted.emplace(CAP_SYS_ADMIN).ok());
    }
    RecordingReport r;
    LinkState link;
    EXPECT_EQ(Connect(link, Serial(c.port), r), LinkView::Disconnected);
    EXPECT_TRUE(!link.connected && link.handle.IsZero());
    // The user reads the same sentence in all four cases; only the reason of the notice tells them
    // apart.
    EXPECT_EQ(r.events, (std::vector<std::string>{"busy", "tell This port is being used or damaged",
                                                  "idle"}));
    ASSERT_EQ(r.notices.size(), 1u);
    EXPECT_EQ(r.notices[0].reason, c.reason);
    EXPECT_EQ(r.notices[0].severity, Severity::Plain);
  }
}

TEST_F(QuellinProcedures, AWriteIntoAVanishedPortKeepsTheReasonOfTheWriteAndOfTheReopen) {
  LinkState link;
  const PortChoice port = Serial(pty.slavePath);
  ASSERT_EQ(Connect(link, port, report), LinkView::ConnectedSerial);
  pty.master.reset();  // the far side goes: the slave hangs up and its node goes away
  EXPECT_EQ(SetModuleName(link, port, "A", report), Outcome::Failed);
  // The failed write does not skip the reopen that follows a serial command, so two notices come,
  // one on each side of "link disconnected".
  EXPECT_EQ(report.events,
            (std::vector<std::string>{"busy", "link serial", "idle", "busy",
                                      "tell Send datas failed!", "link disconnected",
                                      "tell This port is being used or damaged", "idle"}));
  ASSERT_EQ(report.notices.size(), 2u);
  EXPECT_EQ(report.notices[0].reason, "write: Input/output error");
  // The reopen fails differently from the write: the held descriptor still exists and gives an I/O
  // error, while the path has vanished.
  EXPECT_EQ(report.notices[1].reason, pty.slavePath + ": No such file or directory");
  EXPECT_TRUE(!link.connected && link.handle.IsZero());
}

TEST_F(QuellinProcedures, ATextTooLongOrARateNotOfTheFiveOpensNothing) {
  const std::string tooLong(256, 'A');
  const struct {
    ModuleCommand command;
    std::string text;
    // The rows with a long text use a valid rate and the rows with a bad rate use a text that
    // fits, so each has one cause for its refusal.
    std::uint32_t baud;
    const char* said;
  } cases[] = {
      {ModuleCommand::SetName, tooLong, 115200,
       "tell The Bluetooth name is longer than 255 bytes and was not sent."},
      {ModuleCommand::SetPassword, tooLong, 115200,
       "tell The pairing password is longer than 255 bytes and was not sent."},
      // Unknown to the line settings: the port would keep its newline translation.
      {ModuleCommand::SetName, "A", 1234,
       "tell The baud rate must be 4800, 9600, 19200, 38400 or 115200; no port was opened."},
      {ModuleCommand::AskPassword, "", 0,
       "tell The baud rate must be 4800, 9600, 19200, 38400 or 115200; no port was opened."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    RecordingReport r;
    EXPECT_EQ(RunModuleCommand({c.command, PortChoice{false, pty.slavePath, c.baud}, c.text}, r),
              Outcome::BadInput);
    // The refusal is the only event: no "busy" and no "link" means that the check came before any
    // attempt to open the port.
    EXPECT_EQ(r.events, std::vector<std::string>{c.said});
  }
  // The refused commands left nothing on the wire, which also gives the accepted one below a clean
  // start.
  EXPECT_EQ(Received(1), Bytes{});
  // 255 bytes still fit: the length byte is FF.
  EXPECT_EQ(RunModuleCommand({ModuleCommand::SetName, Serial(pty.slavePath), std::string(255, 'A')},
                             report),
            Outcome::Done);
  // Four head bytes, 255 of text and one more to catch a surplus.
  const Bytes got = Received(4 + 255 + 1);
  ASSERT_EQ(got.size(), 4u + 255u);
  EXPECT_EQ(got[3], 0xFF);
}

}  // namespace
