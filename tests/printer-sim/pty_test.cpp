// The pty serial printer: the bytes a program writes to the slave, and the line settings it set.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/sim_client.h"
#include "tests/support/sim_process.h"

namespace testsim {
namespace {

using testbytes::FromHex;
using testbytes::ToHex;

using std::chrono::milliseconds;

bool HasLine(const SimProcess& sim, const std::map<std::string, std::string>& want) {
  return sim
      .WaitFor([&](const SimEvent& l) {
        if (l.kind != "line") return false;
        for (const auto& [k, v] : want) {
          if (l.Get(k) != v) return false;
        }
        return true;
      })
      .has_value();
}

TEST(Pty, RecordsBytesAndTheLineSettingsThatWereSet) {
  // --refuse: no TCP port, so no namespace is needed.
  SimProcess sim({"--pty", "--refuse"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  ASSERT_EQ(sim.ptyPath().rfind("/dev/pts/", 0), 0u) << sim.ptyPath();
  auto logged = sim.WaitFor([](const SimEvent& l) { return l.kind == "pty"; });
  ASSERT_TRUE(logged);
  EXPECT_EQ(logged->Get("path"), sim.ptyPath());

  platform::UniqueFd port(open(sim.ptyPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_TRUE(port.valid());
  termios t{};
  ASSERT_EQ(tcgetattr(port.get(), &t), 0);
  cfsetispeed(&t, B19200);
  cfsetospeed(&t, B19200);
  t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB | CSTOPB | CRTSCTS)) | CS8;
  ASSERT_EQ(tcsetattr(port.get(), TCSANOW, &t), 0);
  const Bytes job = {0x1B, 0x40, 0x1B, 0x70, 0x00, 0x32, 0xC8, 0x0A, 0x0D};
  ASSERT_EQ(write(port.get(), job.data(), job.size()), static_cast<ssize_t>(job.size()));
  ASSERT_TRUE(sim.WaitForCount([](const SimEvent& l) { return l.kind == "rx"; }, 1));
  EXPECT_TRUE(HasLine(
      sim,
      {{"baud", "19200"}, {"data", "8"}, {"parity", "none"}, {"stop", "1"}, {"crtscts", "0"}}));
  // Nothing added or translated on the way (no CR/LF mapping, no echo).
  auto all = [&] {
    Bytes b;
    for (const auto& l : sim.Events()) {
      if (l.kind == "rx" && l.Get("port") == "pty") {
        Bytes part = FromHex(l.Get("hex"));
        b.insert(b.end(), part.begin(), part.end());
      }
    }
    return b;
  };
  EXPECT_EQ(ToHex(all()), ToHex(job));

  // A change without data is noticed too. (The kernel's pty driver keeps 8 data bits and no
  // parity whatever is asked, so those two cannot change here.)
  cfsetospeed(&t, B115200);
  cfsetispeed(&t, B115200);
  t.c_cflag |= CSTOPB | CRTSCTS;
  ASSERT_EQ(tcsetattr(port.get(), TCSANOW, &t), 0);
  EXPECT_TRUE(HasLine(
      sim,
      {{"baud", "115200"}, {"data", "8"}, {"parity", "none"}, {"stop", "2"}, {"crtscts", "1"}}));
}

TEST(Pty, StatusQueryIsAnsweredOnTheSerialLine) {
  SimProcess sim({"--pty", "--refuse", "--status", "1C000000"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  platform::UniqueFd port(open(sim.ptyPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_TRUE(port.valid());
  const std::uint8_t q[] = {0x1B, 0x76};
  ASSERT_EQ(write(port.get(), q, 2), 2);
  EXPECT_EQ(ToHex(RecvFor(port.get(), 4, milliseconds(1000))), "1C000000");
  // The port can be closed and opened again by the next program.
  port.reset(open(sim.ptyPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_TRUE(port.valid());
  ASSERT_EQ(write(port.get(), q, 2), 2);
  EXPECT_EQ(ToHex(RecvFor(port.get(), 4, milliseconds(1000))), "1C000000");
}

}  // namespace
}  // namespace testsim
