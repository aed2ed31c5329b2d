// Port devices over real ptys, /dev/null and files in a scratch directory.
#include "platform/serial.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

#include <chrono>
#include <thread>

#include "gtest/gtest.h"
#include "platform/baud_rate.h"
#include "tests/support/fd_read.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

platform::UniqueFd OpenPort(const std::string& path, std::string* error = nullptr) {
  std::string ignored;
  return platform::OpenCharDevice(path, {}, error ? error : &ignored);
}

TEST(BaudRate, KnownRatesMapAndOthersDoNot) {
  const struct {
    std::uint32_t baud;
    speed_t speed;
  } known[] = {{4800, B4800},   {9600, B9600},   {19200, B19200},
               {38400, B38400}, {57600, B57600}, {115200, B115200}};
  for (const auto& k : known) {
    EXPECT_EQ(platform::BaudToSpeed(k.baud), k.speed) << k.baud;
    EXPECT_EQ(platform::SpeedToBaud(k.speed), k.baud) << k.baud;
  }
  for (std::uint32_t unknown : {0u, 1u, 9601u, 14400u, 128000u, 4000000000u})
    EXPECT_FALSE(platform::BaudToSpeed(unknown).has_value()) << unknown;
}

TEST(SerialOpen, RefusesWhatIsNotACharacterDeviceAndTouchesNothing) {
  testfs::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const auto file = dir.path() / "printer.txt";
  const std::string content("keep\nme\0intact", 14);
  testfs::WriteFile(file, content);
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  std::filesystem::create_symlink(file, dir.path() / "link-to-file");
  ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);

  const struct {
    std::string path;
    const char* words;
  } cases[] = {
      {file.string(), "not a character device"},
      {(dir.path() / "link-to-file").string(), "not a character device"},
      {dir.path().string(), "not a character device"},
      {(dir.path() / "fifo").string(), "not a character device"},
      {(dir.path() / "missing").string(), "No such file or directory"},
      {"", "not a device path"},
      {std::string("/dev/null\0/etc/passwd", 21), "not a device path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(OpenPort(c.path, &error).valid());
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
  }
  // Nothing created, nothing truncated, nothing written.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
  EXPECT_EQ(testfs::ReadFile(file), content);
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST(SerialOpen, ExclusiveOpenHoldsThePortUntilClosed) {
  auto pty = testpty::OpenPty();
  ASSERT_TRUE(pty.master.valid());
  auto first = OpenPort(pty.slavePath);
  ASSERT_TRUE(first.valid());
  std::string error;
  EXPECT_FALSE(OpenPort(pty.slavePath, &error).valid());
  EXPECT_NE(error.find("in use by another program"), std::string::npos) << error;
  first.reset();
  EXPECT_TRUE(OpenPort(pty.slavePath).valid());
}

TEST(SerialLine, SetsRateAnd8N1KeepsHardwareFlowAndTurnsSoftwareFlowOff) {
  struct Case {
    const char* name;
    tcflag_t presetOn, presetOff;
    std::optional<bool> ask;
    bool wantCrtscts;
  };
  const Case cases[] = {
      // A pty always holds 8 bits without parity; two stop bits show that framing is reset.
      {"hardware flow was on, kept", CRTSCTS | CSTOPB, 0, std::nullopt, true},
      {"hardware flow was off, kept", CSTOPB, CRTSCTS, std::nullopt, false},
      {"asked on", 0, CRTSCTS, true, true},
      {"asked off", CRTSCTS, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pty = testpty::OpenPty();
    ASSERT_TRUE(pty.master.valid());
    ASSERT_TRUE(
        testpty::PresetSlave(pty.master.get(), c.presetOn, c.presetOff, IXON | IXOFF | IXANY));
    auto port = OpenPort(pty.slavePath);
    ASSERT_TRUE(port.valid());
    std::string error;
    ASSERT_TRUE(platform::SetSerialLine(port.get(), {.baud = 115200, .rtsCtsFlow = c.ask}, &error))
        << error;
    termios t = testpty::SlaveSettings(pty.master.get());
    EXPECT_EQ(cfgetospeed(&t), B115200);
    EXPECT_EQ(cfgetispeed(&t), B115200);
    EXPECT_EQ(t.c_cflag & CSIZE, CS8);
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.wantCrtscts);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), 0u);  // DC1 and DC3 are data
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u);
  }
}

// A Linux tty starts with software flow control on: DC1 (11) and DC3 (13) from the device are
// swallowed as XON/XOFF, and a DC3 stops this side's output. Both settings paths pass them, in
// both directions, and output goes on after a DC3 came in.
TEST(SerialLine, Dc1AndDc3PassBothWaysAndStopNothing) {
  for (bool withLine : {false, true}) {
    SCOPED_TRACE(withLine ? "SetSerialLine" : "SetRawBytes");
    auto pty = testpty::OpenPty();
    ASSERT_TRUE(pty.master.valid());
    testpty::MakeRaw(pty.master.get());
    // The slave as a fresh tty has it, software flow control on.
    ASSERT_TRUE(testpty::PresetSlave(pty.master.get(), 0, 0, IXON | IXOFF));
    auto port = OpenPort(pty.slavePath);
    ASSERT_TRUE(port.valid());
    std::string error;
    ASSERT_TRUE(withLine ? platform::SetSerialLine(port.get(), {.baud = 9600}, &error)
                         : platform::SetRawBytes(port.get(), &error))
        << error;
    // From the device: DC3, a byte, DC1, a byte.
    const Bytes in = {0x13, 'A', 0x11, 'B'};
    ASSERT_EQ(write(pty.master.get(), in.data(), in.size()), ssize_t(in.size()));
    EXPECT_EQ(testio::ReadUntilQuiet(port.get(), in.size(), 500), in);
    // Output after the DC3: still flows, and DC1/DC3 of our own go out as data.
    const Bytes out = {0x1F, 0x11, 0x0A, 0x13};
    ASSERT_TRUE(platform::WriteAll(port.get(), out.data(), out.size(), 1000, &error)) << error;
    EXPECT_EQ(testio::ReadUntilQuiet(pty.master.get(), out.size(), 500), out);
  }
}

// A tty opened exclusively has its TIOCEXCL flag cleared before it is closed: the flag outlives
// the descriptor while another holds the tty (here the pty's far side), and a user without
// CAP_SYS_ADMIN could never open the port again.
TEST(SerialOpen, ExclusiveFlagIsClearedOnClose) {
  auto pty = testpty::OpenPty();
  ASSERT_TRUE(pty.master.valid());
  auto port = OpenPort(pty.slavePath);
  ASSERT_TRUE(port.valid());
  platform::CloseCharDevice(port);
  EXPECT_FALSE(port.valid());
  // Whether the flag is still set, asked of the tty through a fresh descriptor (root may open it
  // either way; the flag is what a user without the capability would meet).
  platform::UniqueFd probe(open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_TRUE(probe.valid());
  int exclusive = -1;
  ASSERT_EQ(ioctl(probe.get(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
}

TEST(SerialLine, RefusesUnknownRatesNonTerminalsAndMissingModemLines) {
  auto pty = testpty::OpenPty();
  ASSERT_TRUE(pty.master.valid());
  auto port = OpenPort(pty.slavePath);
  ASSERT_TRUE(port.valid());
  std::string error;
  ASSERT_TRUE(platform::SetSerialLine(port.get(), {.baud = 9600}, &error)) << error;

  EXPECT_FALSE(platform::SetSerialLine(port.get(), {.baud = 12345}, &error));
  EXPECT_EQ(error, "unknown baud rate 12345");
  termios t = testpty::SlaveSettings(pty.master.get());
  EXPECT_EQ(cfgetospeed(&t), B9600);  // the refused call changed nothing

  // A pty has no modem lines: the request fails in words, the termios part is in place.
  EXPECT_FALSE(platform::SetSerialLine(
      port.get(), {.baud = 38400, .rtsCtsFlow = true, .rts = true, .dtr = false}, &error));
  EXPECT_EQ(error.rfind("setting RTS", 0), 0u) << error;
  t = testpty::SlaveSettings(pty.master.get());
  EXPECT_EQ(cfgetospeed(&t), B38400);

  // /dev/null is a character device without any line: the parallel-port case.
  auto null = OpenPort("/dev/null");
  ASSERT_TRUE(null.valid());
  EXPECT_FALSE(platform::SetSerialLine(null.get(), {.baud = 9600}, &error));
  EXPECT_EQ(error, "not a serial line (no terminal settings)");
  EXPECT_FALSE(platform::SetRawBytes(null.get(), &error));
  EXPECT_FALSE(platform::PurgePort(null.get(), &error));
  EXPECT_EQ(error.rfind("tcflush", 0), 0u) << error;
}

TEST(SerialWrite, EveryByteArrivesUnchanged) {
  auto pty = testpty::OpenPty();
  ASSERT_TRUE(pty.master.valid());
  auto port = OpenPort(pty.slavePath);
  ASSERT_TRUE(port.valid());
  ASSERT_TRUE(platform::SetRawBytes(port.get(), nullptr));
  const Bytes bytes = {0x1B, 0x40, 0x0A, 0x0D, 0x00, 0x03, 0x11, 0x13, 0xFF, 0x0A};
  std::string error;
  ASSERT_TRUE(platform::WriteAll(port.get(), bytes.data(), bytes.size(), 2000, &error)) << error;
  EXPECT_EQ(testio::ReadUntilQuiet(pty.master.get(), bytes.size() + 1, 200), bytes);
  EXPECT_TRUE(platform::WriteAll(port.get(), nullptr, 0, std::nullopt, &error));
  EXPECT_TRUE(platform::PurgePort(port.get(), &error)) << error;
}

TEST(SerialWrite, LargeWriteContinuesAfterPartialWrites) {
  auto pty = testpty::OpenPty();
  ASSERT_TRUE(pty.master.valid());
  auto port = OpenPort(pty.slavePath);
  ASSERT_TRUE(port.valid());
  ASSERT_TRUE(platform::SetRawBytes(port.get(), nullptr));
  Bytes big(300000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i * 7);
  Bytes got;
  std::thread reader([&] { got = testio::ReadUntilQuiet(pty.master.get(), big.size(), 2000); });
  std::string error;
  EXPECT_TRUE(platform::WriteAll(port.get(), big.data(), big.size(), std::nullopt, &error))
      << error;
  reader.join();
  EXPECT_EQ(got, big);
}

TEST(SerialWrite, GivesUpNearItsDeadlineWhenNobodyReads) {
  auto pty = testpty::OpenPty();
  ASSERT_TRUE(pty.master.valid());
  auto port = OpenPort(pty.slavePath);
  ASSERT_TRUE(port.valid());
  const Bytes big(1 << 20, 0x55);  // far more than a terminal buffers
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::WriteAll(port.get(), big.data(), big.size(), 300, &error));
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(took, 0.29);
  EXPECT_LE(took, 0.8);
  EXPECT_NE(error.find("of 1048576 bytes taken before the 300 ms deadline"), std::string::npos)
      << error;
}

// Deadlines far beyond any real wait (up to the largest 64-bit value) must not wrap into the past
// and give up at once: the write waits for the device as long as it needs.
TEST(SerialWrite, HugeDeadlinesDoNotWrap) {
  for (std::uint64_t deadline : {std::uint64_t{1} << 62, ~std::uint64_t{0}}) {
    SCOPED_TRACE(deadline);
    auto pty = testpty::OpenPty();
    ASSERT_TRUE(pty.master.valid());
    auto port = OpenPort(pty.slavePath);
    ASSERT_TRUE(port.valid());
    ASSERT_TRUE(platform::SetRawBytes(port.get(), nullptr));
    ASSERT_GT(testpty::FillUntilFull(pty.slavePath), 0u);
    // The far side starts reading after 200 ms, on purpose: the write must have to wait.
    std::thread reader([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      testio::ReadUntilQuiet(pty.master.get(), SIZE_MAX, 300);
    });
    const unsigned char b = 0x0A;
    std::string error;
    EXPECT_TRUE(platform::WriteAll(port.get(), &b, 1, deadline, &error)) << error;
    reader.join();
  }
}

}  // namespace
