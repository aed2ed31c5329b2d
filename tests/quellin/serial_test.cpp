// The window over a serial port: a real pty whose slave path is typed into the port combo, the
// module's side being the master.
#include "platform/serial.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/clock.h"
#include "platform/text_codec.h"
#include "quellin/resources/strings.h"
#include "tests/quellin/quellin_fixture.h"
#include "tests/quellin/write_spy.h"
#include "tests/support/bytes.h"
#include "tests/support/fd_read.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_dir.h"

using namespace quellin;

namespace {

namespace fs = std::filesystem;
using qtest::Bytes;
using qtest::DeviceOf;
using testbytes::Ascii;
using testbytes::Concat;

// The descriptor from the probe is a temporary that closes as the call returns, so asking leaves
// no hold behind. False means the open failed for whatever reason, so the answer says something
// about holding just for a pty that is known to exist.
bool FreeForAnExclusiveOpen(const std::string& path) {
  return platform::OpenCharDevice(path, {}, nullptr).valid();
}

// The far side of the module: answers the query with `answer` once it has seen its 3 bytes.
class AnsweringModule {
 public:
  // The thread starts inside the constructor, so it may be reading before the test's next line
  // runs. That matters because the click that sends the query keeps the test's own thread busy
  // until the answer is in or the wait is over.
  AnsweringModule(int master, Bytes answer)
      : thread_([this, master, answer] {
          // Takes at most 3 bytes, leaving a fourth for a later Received to find. After 3 seconds
          // without them it gives up with seen_ short, so the join cannot hang on a program that
          // sends nothing.
          seen_ = qtest::ReadAcrossReopen(master, 3, 3000);
          if (seen_.size() == 3 && !answer.empty())
            wrote_ =
                write(master, answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        }) {}
  // Joins when a test returns before calling Seen(); destroying a joinable std::thread would end
  // the whole program.
  ~AnsweringModule() {
    if (thread_.joinable()) thread_.join();
  }
  // What the module received, once it is done.
  Bytes Seen() {
    // The join makes seen_ and wrote_ readable without a lock. Call this once: joining a thread a
    // second time throws.
    thread_.join();
    return seen_;
  }
  // Meaningful after Seen(), as the thread may still be setting the flag before that.
  bool wrote() const { return wrote_; }

 private:
  Bytes seen_;
  bool wrote_ = false;
  // Declared last so that seen_ and wrote_ are initialised before the thread that uses them
  // starts.
  std::thread thread_;
};

class QuellinSerial : public qtest::QuellinWindow {
 protected:
  // The base comes first, since it clears the link shared by the whole program and creates the
  // window. A failed assertion here keeps the test body from running without a pty.
  void SetUp() override {
    QuellinWindow::SetUp();
    ASSERT_TRUE(pty.master.valid());
  }

  // The same button connects and disconnects, so this needs a disconnected window; called while
  // connected, its click would hang up instead.
  void ConnectTo(const std::string& port) {
    TypeInto(IDC_PORT, port);
    Click(IDC_CONNECTION);
  }

  // May return fewer bytes than asked when the time runs out. Asking for 1 byte with a short
  // timeout and expecting none is how the tests show that nothing more was sent.
  Bytes Received(std::size_t want, int timeoutMs = 300) {
    return testio::ReadUntilQuiet(pty.master.get(), want, timeoutMs);
  }

  // Destroyed before the base's window, but TearDown has closed the link by then.
  testpty::PtyPair pty = testpty::OpenPty();
};

TEST_F(QuellinSerial, ConnectSetsRate8N1CtsFlowNoSoftwareFlowHoldingThePortAlone) {
  // Software flow control, a tty's default, is turned off: the module's DC1/DC3 are data.
  ASSERT_TRUE(testpty::PresetSlave(pty.master.get(), PARENB | CSTOPB, CRTSCTS, IXON | IXOFF));
  // The first three texts are entries of the list and give their own rate. The last three match no
  // entry and end at 9600: a real rate that is not listed, a listed one with a trailing blank, and
  // nothing. The first of them follows 115200, so its 9600 cannot be a leftover of the round
  // before.
  const struct {
    std::string baudText;
    speed_t speed;
  } cases[] = {
      {"4800", B4800},  {"19200", B19200}, {"115200", B115200},
      {"57600", B9600}, {"9600 ", B9600},  {"", B9600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("baud \"" + c.baudText + "\"");
    TypeInto(IDC_BAUD, c.baudText);
    ConnectTo(pty.slavePath);
    ExpectState(LinkView::ConnectedSerial);
    // Read through the master, because the slave is held exclusively and a second open of it would
    // be refused.
    const termios t = testpty::SlaveSettings(pty.master.get());
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    // CSIZE covers several bits, so the masked value is compared as a whole instead of tested for
    // non-zero.
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u) << "output waits for CTS";
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u) << "bytes go out untranslated";
    EXPECT_FALSE(FreeForAnExclusiveOpen(pty.slavePath)) << "held for this program alone";

    // Disconnects, which frees the port for the probe below and leaves the window as the next
    // round's ConnectTo needs it.
    Click(IDC_CONNECTION);
    ExpectState(LinkView::Disconnected);
    EXPECT_TRUE(FreeForAnExclusiveOpen(pty.slavePath));
  }
  EXPECT_TRUE(recorder.records().empty());
}

TEST_F(QuellinSerial, ConnectDropsWhatTheModuleSentBeforeAndTheQueryShowsItsAnswer) {
  // Raw first: a fresh pty would echo the bytes straight back to the module.
  ASSERT_TRUE(testpty::MakeRaw(pty.master.get()));
  const Bytes stale = Ascii("stale");
  // Written before the connect, so these 5 bytes are already waiting when the port is opened. Had
  // they survived, the box below would report more than the answer's 4 bytes.
  ASSERT_EQ(write(pty.master.get(), stale.data(), stale.size()), 5);
  ConnectTo(pty.slavePath);
  ExpectState(LinkView::ConnectedSerial);

  bool openWhileShown = false;
  // Runs while the box is being shown, the one moment at which the link's state during the message
  // can be seen; the check after the click would miss a link closed and opened again around it.
  recorder.recorder().onShow = [&](const dk::MessageRecord&) {
    openWhileShown = g_bConnected && g_hLink.IsOpen();
  };
  AnsweringModule module(pty.master.get(), Ascii("1234"));
  Click(IDC_PASSWORD_QUERY);
  // Seen() must come before wrote(), as it waits for the thread.
  EXPECT_EQ(module.Seen(), (Bytes{0x1F, 0x11, 0x0A}));
  EXPECT_TRUE(module.wrote());
  ASSERT_EQ(recorder.records().size(), 1u);
  const dk::MessageRecord& box = recorder.records()[0];
  EXPECT_EQ(box.text,
            "The Bluetooth module answered (4 bytes).\nText: 1234\nHexadecimal: 31 32 33 34");
  EXPECT_EQ(box.title, "Quellin");
  EXPECT_EQ(box.icon, dk::Icon::Information);
  EXPECT_TRUE(openWhileShown);
  ExpectState(LinkView::ConnectedSerial);
  EXPECT_TRUE(Received(1, 100).empty()) << "the query is 3 bytes and nothing else";
}

TEST_F(QuellinSerial, QueryWithoutAnAnswerSaysSoAfterOneSecondOnTheProgramsClock) {
  ConnectTo(pty.slavePath);
  platform::VirtualClock clock;
  // Installed after the connect and around the click alone, so the reading below measures the
  // query's wait. No assertion stands between the two SetClock calls: an early return there would
  // leave the program pointing at a destroyed clock.
  platform::SetClock(&clock);
  Click(IDC_PASSWORD_QUERY);
  platform::SetClock(nullptr);
  // No module thread is needed, since the pty keeps the 3 bytes until they are read here.
  EXPECT_EQ(Received(3), (Bytes{0x1F, 0x11, 0x0A}));
  EXPECT_GE(clock.MonotonicMs(), 1000u);
  EXPECT_LT(clock.MonotonicMs(), 1100u);
  ASSERT_EQ(recorder.records().size(), 1u);
  EXPECT_EQ(recorder.records()[0].text, "The Bluetooth module did not answer within 1 second.");
  EXPECT_EQ(recorder.records()[0].title, "Quellin");
  EXPECT_EQ(recorder.records()[0].icon, dk::Icon::Exclamation);
  ExpectState(LinkView::ConnectedSerial);
}

TEST_F(QuellinSerial, SettingsGoOutAsHeadThenTextInTwoWritesInGbk) {
  const std::string longName(255, 'n');  // the most the length byte counts
  // The length byte counts bytes after conversion, not characters: the two Chinese characters are
  // 6 bytes in UTF-8 but 4 in GBK, hence 0x04. The 21 letters (0x15) and 11 digits (0x0B) pass the
  // limits of 20 and 10 that the window explains, and still go out whole.
  const struct {
    int edit;
    int button;
    std::string text;
    Bytes head;
    Bytes body;
  } cases[] = {
      {IDC_NAME, IDC_NAME_SET, "ABC", {0x1F, 0x11, 0x08, 0x03}, Ascii("ABC")},
      {IDC_NAME, IDC_NAME_SET, "", {0x1F, 0x11, 0x08, 0x00}, {}},
      {IDC_PASSWORD, IDC_PASSWORD_SET, "1234", {0x1F, 0x11, 0x09, 0x04}, Ascii("1234")},
      {IDC_NAME, IDC_NAME_SET, "蓝牙", {0x1F, 0x11, 0x08, 0x04}, {0xC0, 0xB6, 0xD1, 0xC0}},
      {IDC_NAME,
       IDC_NAME_SET,
       std::string(21, 'a'),
       {0x1F, 0x11, 0x08, 0x15},
       Ascii(std::string(21, 'a'))},
      {IDC_PASSWORD,
       IDC_PASSWORD_SET,
       "12345678901",
       {0x1F, 0x11, 0x09, 0x0B},
       Ascii("12345678901")},
      {IDC_NAME, IDC_NAME_SET, longName, {0x1F, 0x11, 0x08, 0xFF}, Ascii(longName)},
  };
  // One connection serves all the rounds, so each command after the first also relies on the
  // reopen that followed the one before.
  ConnectTo(pty.slavePath);
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text.substr(0, 30) + "\"");
    dlg.SetDlgItemText(c.edit, c.text);
    // Begins before the click and is made anew in each round, so the calls taken below belong to
    // this command.
    spy::ScopedWriteWatch watch(pty.slavePath.c_str());
    ASSERT_TRUE(watch.ok);
    Click(c.button);
    const Bytes all = Concat({c.head, c.body});
    EXPECT_EQ(Received(all.size()), all);
    EXPECT_TRUE(Received(1, 50).empty());
    // The head in a write of its own; then the text, whose zero bytes need no call at all.
    const auto calls = spy::TakeWrites();
    // Fatal on a mismatch, which keeps the indexing below within the list.
    ASSERT_EQ(calls.size(), c.body.empty() ? 1u : 2u);
    EXPECT_EQ(calls[0].bytes, c.head);
    if (!c.body.empty()) {
      EXPECT_EQ(calls[1].bytes, c.body);
    }
    ExpectState(LinkView::ConnectedSerial);
  }
  EXPECT_TRUE(recorder.records().empty());
}

TEST_F(QuellinSerial, PortIsReopenedAfterTheWriteWithItsSettingsAgain) {
  // The typed port is a link that the test points elsewhere while the window is connected:
  // the bytes reach the device that was open, and the reopen finds the new one.
  testfs::TempDir dir;
  const fs::path port = dir.path() / "module-port";
  fs::create_symlink(pty.slavePath, port);
  ConnectTo(port.string());
  ExpectState(LinkView::ConnectedSerial);

  testpty::PtyPair next = testpty::OpenPty();
  ASSERT_TRUE(next.master.valid());
  fs::remove(port);
  fs::create_symlink(next.slavePath, port);
  dlg.SetDlgItemText(IDC_NAME, "XY");
  Click(IDC_NAME_SET);
  // An open descriptor stays with its device whatever the link now names, so the 6 bytes still
  // arrive at the first pty.
  EXPECT_EQ(Received(6), (Bytes{0x1F, 0x11, 0x08, 0x02, 'X', 'Y'}));
  EXPECT_TRUE(testio::ReadUntilQuiet(next.master.get(), 1, 50).empty());
  ExpectState(LinkView::ConnectedSerial);
  // Compares devices because the typed path is the same before and after and could not tell the
  // two ptys apart.
  EXPECT_EQ(DeviceOf(g_hLink.fd()), DeviceOf(next.slavePath));
  EXPECT_TRUE(FreeForAnExclusiveOpen(pty.slavePath)) << "the first port was closed";
  const termios t = testpty::SlaveSettings(next.master.get());
  // The test leaves the baud rate at its starting choice, 115200. Nobody has configured this
  // second pty, so the rate must come from the reopen.
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));
  EXPECT_NE(t.c_cflag & CRTSCTS, 0u);

  // The query too: the next command goes to the reopened port.
  platform::VirtualClock clock;
  platform::SetClock(&clock);
  Click(IDC_PASSWORD_QUERY);
  platform::SetClock(nullptr);
  EXPECT_EQ(testio::ReadUntilQuiet(next.master.get(), 3, 1000), (Bytes{0x1F, 0x11, 0x0A}));
}

TEST_F(QuellinSerial, PortThatCannotBeReopenedEndsDisconnectedWithTheMessage) {
  testfs::TempDir dir;
  const fs::path port = dir.path() / "module-port";
  fs::create_symlink(pty.slavePath, port);
  ConnectTo(port.string());
  // Removing the link does not disturb the open port: the 8 bytes still go out, and the failure
  // comes at the reopen after them.
  fs::remove(port);
  dlg.SetDlgItemText(IDC_PASSWORD, "0000");
  Click(IDC_PASSWORD_SET);
  EXPECT_EQ(Received(8), (Bytes{0x1F, 0x11, 0x09, 0x04, '0', '0', '0', '0'}));
  ASSERT_EQ(recorder.records().size(), 1u);
  EXPECT_EQ(recorder.records()[0].text, "This port is being used or damaged");
  EXPECT_EQ(recorder.records()[0].title, "Quellin");
  EXPECT_EQ(recorder.records()[0].icon, dk::Icon::None);
  ExpectState(LinkView::Disconnected);
}

TEST_F(QuellinSerial, PortsThatCannotBeOpenedShowTheMessageAndStayDisconnected) {
  testfs::TempDir dir;
  const fs::path file = dir.path() / "regular-file";
  testfs::WriteFile(file, "keep");
  const fs::path missing = dir.path() / "missing";
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Plays the other program. It must stay open through the whole loop for the row with the held
  // port to be refused.
  platform::UniqueFd holder = platform::OpenCharDevice(pty.slavePath, {}, nullptr);
  ASSERT_TRUE(holder.valid());

  const struct {
    const char* what;
    std::string port;
  } cases[] = {
      {"a name with no device", "nosuchport-quellin"},
      {"\"usb\" in lower case is a serial name, not the USB choice", "usb"},
      {"a path that does not exist", missing.string()},
      {"a regular file", file.string()},
      {"a FIFO", fifo.string()},
      {"a directory", dir.path().string()},
      {"a port held by another program", pty.slavePath},
      {"a kernel device that is no serial port", "/dev/null"},
      {"the kernel log, by a plain name", "kmsg"},
      {"an empty name", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared in each round so that the count of 1 speaks for this port alone.
    recorder.recorder().records.clear();
    ConnectTo(c.port);
    ASSERT_EQ(recorder.records().size(), 1u);
    EXPECT_EQ(recorder.records()[0].text, "This port is being used or damaged");
    EXPECT_EQ(recorder.records()[0].title, "Quellin");
    ExpectState(LinkView::Disconnected);
  }
  EXPECT_EQ(testfs::ReadFile(file), "keep") << "a file is never a port";
  EXPECT_FALSE(fs::exists(missing)) << "a port is never created";

  // The same path connects once the holder lets go, which shows that the hold was the reason for
  // the refusal above.
  holder.reset();
  recorder.recorder().records.clear();
  ConnectTo(pty.slavePath);
  EXPECT_TRUE(recorder.records().empty());
  ExpectState(LinkView::ConnectedSerial);
}

TEST_F(QuellinSerial, PasswordIsWrittenNowhereButToThePort) {
  ConnectTo(pty.slavePath);
  const std::string secret = "8Q4w7z";
  dlg.SetDlgItemText(IDC_PASSWORD, secret);
  // Capturing spans just the click, so the test's own reports stay out of the searched text.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Click(IDC_PASSWORD_SET);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  // Six characters after the 4-byte head make 10 bytes, proof that the password was really sent
  // while the output was being watched.
  EXPECT_EQ(Received(10), Concat({{0x1F, 0x11, 0x09, 0x06}, Ascii(secret)}));
  EXPECT_EQ(out.find(secret), std::string::npos);
  EXPECT_EQ(err.find(secret), std::string::npos);
  EXPECT_TRUE(recorder.records().empty());
}

}  // namespace
