// ESC v gets the current status; the control channel changes it while the printer runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/netns.h"
#include "tests/support/sim_client.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_dir.h"

namespace testsim {
namespace {

using testbytes::ToHex;

using std::chrono::milliseconds;

const Bytes kQuery = {0x1B, 0x76};

// Asks for up to 16 bytes although an answer has at most four, so a second answer or extra bytes
// would show in the comparison.
Bytes Ask(int fd) {
  SendAll(fd, kQuery);
  return RecvFor(fd, 16, milliseconds(300));
}

TEST(Status, DefaultAnswerOnBothPortsAndForASplitQuery) {
  NETNS_OR_SKIP();
  SimProcess sim({});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  for (std::uint16_t port : {9100, 4000}) {
    auto c = ConnectTcp("127.0.0.1", port);
    ASSERT_TRUE(c.valid());
    EXPECT_EQ(ToHex(Ask(c.get())), "14000000") << port;
  }
  // ESC and v in different reads, with printing bytes around them: one answer.
  auto c = ConnectTcp("127.0.0.1", 9100);
  // The ESC has to be logged as the end of its own read before the v is sent, or TCP could deliver
  // both in one piece.
  SendAll(c.get(), {0x41, 0x1B});
  ASSERT_TRUE(
      sim.WaitFor([](const SimEvent& l) { return l.kind == "rx" && l.Get("hex") == "411B"; }));
  SendAll(c.get(), {0x76, 0x42});
  // A query counted twice would give eight bytes here instead of four.
  EXPECT_EQ(ToHex(RecvFor(c.get(), 16, milliseconds(300))), "14000000");
  // A lone v, or ESC followed by another byte, is no query.
  SendAll(c.get(), {0x76, 0x1B, 0x40, 0x76});
  // The first 76 follows the 42 sent before, and the last follows 40, so neither has an ESC
  // directly ahead of it. Silence can only be shown by waiting, here for 200 ms.
  EXPECT_TRUE(RecvFor(c.get(), 16, milliseconds(200)).empty());
  auto tx = sim.WaitFor([](const SimEvent& l) { return l.kind == "tx"; });
  ASSERT_TRUE(tx);
  // The log has to show the same bytes as sent that the client received.
  EXPECT_EQ(tx->Get("hex"), "14000000");
}

TEST(Status, InitialValueFromTheCommandLine) {
  NETNS_OR_SKIP();
  // The value may be written with spaces between the byte pairs.
  SimProcess sim({"--status", "7F 80 08 00"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  auto c = ConnectTcp("127.0.0.1", 4000);
  EXPECT_EQ(ToHex(Ask(c.get())), "7F800800");
}

// One connection stays open throughout, so each change has to reach a client that was already
// there.
TEST(Status, ControlSocketChangesTheAnswerAndRejectsNonsense) {
  NETNS_OR_SKIP();
  SimProcess sim({"--control", "{dir}/ctl"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  auto c = ConnectTcp("127.0.0.1", 4000);
  ASSERT_EQ(ToHex(Ask(c.get())), "14000000");

  EXPECT_EQ(ControlRequest(sim.controlPath(), "status 10 00 08 00"), "ok");
  // The source is part of the match because the value set at start is logged as a status line too.
  auto changed = sim.WaitFor(
      [](const SimEvent& l) { return l.kind == "status" && l.Get("source") == "control"; });
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->Get("hex"), "10000800");
  // The open connection answers with the new value at once.
  EXPECT_EQ(ToHex(Ask(c.get())), "10000800");

  // In turn: no value, a digit that is not hex, an odd number of digits, an unknown command and a
  // length that is not accepted.
  for (const char* bad : {"status", "status 1G", "status 123", "frobnicate", "reply-bytes 99"}) {
    // rfind from position 0 tests for a prefix: the answer must begin with "error ", not just
    // contain it.
    EXPECT_EQ(ControlRequest(sim.controlPath(), bad).rfind("error ", 0), 0u) << bad;
  }
  // A rejected request must leave the status as it was, including those that named the right
  // command.
  EXPECT_EQ(ToHex(Ask(c.get())), "10000800");
  EXPECT_EQ(sim.Count([](const SimEvent& l) { return l.kind == "control-error"; }), 5u);

  // The answer can be shortened and delayed at run time too.
  EXPECT_EQ(ControlRequest(sim.controlPath(), "reply-bytes 3"), "ok");
  // Three of the four bytes 10 00 08 00 arrive, the last one cut off; "off" below brings it back.
  EXPECT_EQ(ToHex(Ask(c.get())), "100008");
  EXPECT_EQ(ControlRequest(sim.controlPath(), "reply-bytes off"), "ok");
  EXPECT_EQ(ToHex(Ask(c.get())), "10000800");
}

TEST(Status, ControlSocketIsOwnerOnlyAndNeverReplacesAnOrdinaryFile) {
  NETNS_OR_SKIP();
  {
    SimProcess sim({"--control", "{dir}/ctl"});
    ASSERT_TRUE(sim.ready()) << sim.failure();
    struct stat st {};
    ASSERT_EQ(stat(sim.controlPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask 0077 picks out the group and other permissions, which must all be clear.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    // Stopped by hand while sim is still in scope, so the path can be checked once the process has
    // exited.
    sim.Stop();
    // Removed on exit.
    EXPECT_NE(access(sim.controlPath().c_str(), F_OK), 0);
  }
  testfs::TempDir dir("psim-file");
  ASSERT_FALSE(dir.path().empty());
  const std::string file = (dir.path() / "keep").string();
  testfs::WriteFile(file, "keep");
  // The path given for the control socket is an ordinary file, so the start has to fail and leave
  // the content as it was.
  RunResult r = RunSim({"--refuse", "--control", file});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is not a socket"), std::string::npos) << r.err;
  EXPECT_EQ(testfs::ReadFile(file), "keep");
}

TEST(Status, CommandsOnStandardInput) {
  NETNS_OR_SKIP();
  SimProcess sim({"--control", "-"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  // The newline ends the command, as it does on the control socket.
  const std::string cmd = "status 00 00 00 00\n";
  ASSERT_EQ(write(sim.stdinFd(), cmd.data(), cmd.size()), static_cast<ssize_t>(cmd.size()));
  // write returns before the simulator has read the command, so the query must wait until the new
  // status is logged.
  ASSERT_TRUE(sim.WaitFor(
      [](const SimEvent& l) { return l.kind == "status" && l.Get("hex") == "00000000"; }));
  auto c = ConnectTcp("127.0.0.1", 9100);
  EXPECT_EQ(ToHex(Ask(c.get())), "00000000");
}

TEST(Status, QueriesOnManyConnectionsAtOnce) {
  NETNS_OR_SKIP();
  SimProcess sim({});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  std::vector<platform::UniqueFd> conns;
  // Odd turns take 9100 and even ones 4000, four connections each.
  for (int i = 0; i < 8; ++i) conns.push_back(ConnectTcp("127.0.0.1", i % 2 ? 9100 : 4000));
  // All eight queries go out before any answer is read, so they can be pending together.
  for (auto& c : conns) SendAll(c.get(), kQuery);
  // With a maximum of four bytes the call returns as soon as the answer is complete instead of
  // using up the 500 ms.
  for (auto& c : conns) EXPECT_EQ(ToHex(RecvFor(c.get(), 4, milliseconds(500))), "14000000");
}

}  // namespace
}  // namespace testsim
