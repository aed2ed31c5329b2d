// What arrives over TCP is recorded byte for byte, per connection, one line per read.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "tests/support/netns.h"
#include "tests/support/sim_client.h"
#include "tests/support/sim_process.h"

namespace testsim {
namespace {

using testbytes::ToHex;

// The lambda keeps its own copy of the kind, so the predicate stays valid after the argument is
// gone.
auto Kind(const std::string& k) {
  return [k](const SimEvent& l) { return l.kind == k; };
}

// Both connections stay open while their bytes are sent, then each recording is compared as hex
// with exactly what its own socket sent. A byte filed under the wrong connection would show in
// both comparisons.
TEST(Recording, BytesOfConcurrentConnectionsAreRecordedExactly) {
  NETNS_OR_SKIP();
  SimProcess sim({"--bind", "127.0.0.1"});
  ASSERT_TRUE(sim.ready()) << sim.failure();

  // Each value from 00 to FF once, so a byte that gets dropped, escaped or translated on the way
  // to the log shows up.
  Bytes every_value;
  for (int v = 0; v < 256; ++v) every_value.push_back(static_cast<std::uint8_t>(v));
  // The zeros in the middle and at the end would be lost by code that handled the data as a C
  // string.
  const Bytes cut = {0x1B, 0x40, 0x00, 0x00, 0x1D, 0x56, 0x42, 0x00};

  // Two connections open at once, on both ports, their sends interleaved.
  auto a = ConnectTcp("127.0.0.1", 9100);
  auto b = ConnectTcp("127.0.0.1", 4000);
  ASSERT_TRUE(a.valid() && b.valid());
  // Nothing is sent until both accepts are logged, which proves the two connections overlap.
  ASSERT_TRUE(sim.WaitForCount(Kind("accept"), 2));
  SendAll(a.get(), cut);
  SendAll(b.get(), every_value);
  // This byte follows the other connection's 256, so the first recording has to be joined from
  // before and after them: 8 bytes plus 1.
  SendAll(a.get(), {0x00});
  // Closing after the sends: the close lines come after every byte was read.
  a.reset();
  b.reset();
  // Events() is read once below, so the log has to be complete by then.
  ASSERT_TRUE(sim.WaitForCount(Kind("close"), 2));

  auto lines = sim.Events();
  // The connection numbers are looked up by port, because the order in which two ports are
  // accepted is not something to rely on.
  std::map<std::string, std::string> conn_of_port;
  for (const auto& l : lines) {
    if (l.kind == "accept") conn_of_port[l.Get("port")] = l.Get("conn");
  }
  // Both keys must exist before the lookups below: operator[] would insert an empty string for a
  // missing port, and std::stoi throws on that.
  ASSERT_EQ(conn_of_port.size(), 2u);
  EXPECT_NE(conn_of_port["9100"], conn_of_port["4000"]);
  Bytes expect_a = cut;
  expect_a.push_back(0x00);
  EXPECT_EQ(ToHex(sim.Received("9100", std::stoi(conn_of_port["9100"]))), ToHex(expect_a));
  EXPECT_EQ(ToHex(sim.Received("4000", std::stoi(conn_of_port["4000"]))), ToHex(every_value));
  for (const auto& l : lines) {
    if (l.kind == "close") {
      // The test closed both sockets itself, so the log has to name the other end as the one that
      // closed.
      EXPECT_EQ(l.Get("by"), "peer") << l.raw;
    }
    // Every line carries a unix time with milliseconds.
    EXPECT_TRUE(std::regex_match(l.Get("t"), std::regex(R"(\d{10}\.\d{3})"))) << l.raw;
  }
}

// Each turn opens a connection, sends two bytes and drops the connection at the end of the loop
// body, so the ten never need to be open together.
TEST(Recording, ConnectionsOneAfterAnotherGetTheirOwnNumbers) {
  NETNS_OR_SKIP();
  SimProcess sim({});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  for (int i = 0; i < 10; ++i) {
    auto c = ConnectTcp("127.0.0.1", 9100);
    ASSERT_TRUE(c.valid());
    SendAll(c.get(), {static_cast<std::uint8_t>(i), 0x0A});
    // The count covers the whole log, not this connection: the third turn, with i = 2, waits for
    // three lines in all.
    ASSERT_TRUE(sim.WaitForCount(Kind("rx"), static_cast<std::size_t>(i + 1)));
  }
  // The tenth socket closes only as the loop ends, so its close line may still be on the way here.
  ASSERT_TRUE(sim.WaitForCount(Kind("close"), 10));
  std::set<std::string> conns;
  for (const auto& l : sim.Events()) {
    if (l.kind != "accept") continue;
    conns.insert(l.Get("conn"));
    Bytes got = sim.Received("9100", std::stoi(l.Get("conn")));
    // The size is asserted first because the next line indexes the second byte.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], 0x0A);
  }
  // The set drops duplicates, so ten entries mean that no number was used twice.
  EXPECT_EQ(conns.size(), 10u);
}

TEST(Recording, EachReadIsOneLineAndReassemblesInOrder) {
  NETNS_OR_SKIP();
  SimProcess sim({});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  auto c = ConnectTcp("127.0.0.1", 9100);
  ASSERT_TRUE(c.valid());
  Bytes all;
  for (int piece = 0; piece < 5; ++piece) {
    // The pieces are 30 00, 31 00 and so on to 34 00: the first byte shows the order, and the zero
    // shows that each piece is kept to its end.
    Bytes b = {static_cast<std::uint8_t>(0x30 + piece), 0x00};
    SendAll(c.get(), b);
    all.insert(all.end(), b.begin(), b.end());
    // Waiting for each line makes every piece its own read.
    ASSERT_TRUE(sim.WaitForCount(Kind("rx"), static_cast<std::size_t>(piece + 1)));
  }
  // The waits above accept more lines than asked for; this checks that there are exactly five.
  EXPECT_EQ(sim.Count(Kind("rx")), 5u);
  // The only connection of a fresh simulator is expected to have number 1.
  EXPECT_EQ(ToHex(sim.Received("9100", 1)), ToHex(all));
}

// The print port moves to 9200 and the config port is off, so neither 9100 nor 4000 may listen.
TEST(Recording, PortsCanBeMovedOrSwitchedOff) {
  NETNS_OR_SKIP();
  SimProcess sim({"--port-print", "9200", "--port-config", "off"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  int err = 0;
  EXPECT_TRUE(ConnectTcp("127.0.0.1", 9200, &err).valid());
  EXPECT_FALSE(ConnectTcp("127.0.0.1", 9100, &err).valid());
  // Checking the error tells a closed port, which refuses at once, from a connect that failed for
  // another reason such as a timeout.
  EXPECT_EQ(err, ECONNREFUSED);
  EXPECT_FALSE(ConnectTcp("127.0.0.1", 4000, &err).valid());
  EXPECT_EQ(err, ECONNREFUSED);
}

TEST(Recording, LogCanGoToStandardOutput) {
  // --refuse opens no port, so this needs no namespace.
  RunResult r = RunSim({"--log", "-", "--refuse", "--status", "01020304"}, std::chrono::seconds(20),
                       "ready t=");
  // Ending on a signal still counts as a normal end: the status is 0 although the last line names
  // TERM.
  EXPECT_EQ(r.status, 0);
  auto lines = ParseSimLog(r.out);
  std::vector<std::string> kinds;
  for (const auto& l : lines) kinds.push_back(l.kind);
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), "ready"), kinds.end()) << r.out;
  EXPECT_NE(r.out.find("status t="), std::string::npos);
  EXPECT_NE(r.out.find("hex=01020304 source=start"), std::string::npos) << r.out;
  // back() on an empty vector is undefined, so an empty log has to stop the test here.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().kind, "exit");
  EXPECT_EQ(lines.back().Get("signal"), "TERM");
}

// Runs the same shutdown once per signal, each time with a client still connected.
TEST(Recording, ExitsCleanlyOnTermAndInt) {
  NETNS_OR_SKIP();
  for (auto [sig, name] : {std::pair{SIGTERM, "TERM"}, std::pair{SIGINT, "INT"}}) {
    SimProcess sim({});
    ASSERT_TRUE(sim.ready()) << sim.failure();
    auto c = ConnectTcp("127.0.0.1", 9100);
    // The accept has to be logged before the signal goes out, or there might be no connection to
    // report as closed.
    ASSERT_TRUE(sim.WaitFor(Kind("accept")));
    EXPECT_EQ(sim.Stop(sig), 0) << name;
    // The process has ended, so no further line can come and one look without waiting is enough.
    auto exit = sim.WaitFor(Kind("exit"), std::chrono::milliseconds(0));
    ASSERT_TRUE(exit) << name;
    EXPECT_EQ(exit->Get("signal"), name);
    auto close = sim.WaitFor(Kind("close"), std::chrono::milliseconds(0));
    ASSERT_TRUE(close);
    // The client still holds its end open, so the reason must be the simulator's own exit and not
    // the peer.
    EXPECT_EQ(close->Get("reason"), "exit");
    // The port is free again at once.
    auto again = SimProcess({});
    EXPECT_TRUE(again.ready()) << again.failure();
  }
}

// Each case expects a nonzero status and a fragment of the message on standard error. Status 2
// goes with the bad, missing or clashing option values, status 1 with the bind address and the log
// path. Moving the print port to 4000 clashes because the config port is there by default.
TEST(Recording, StartupProblemsAreReportedNotHidden) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--port-print", "70000"}, 2, "bad --port-print"},
      {{"--status", "1G"}, 2, "bad --status"},
      {{"--guard", "short"}, 2, "bad --guard"},
      {{"--close-after"}, 2, "--close-after needs a value"},
      {{"--port-print", "4000"}, 2, "must differ"},
      {{"--bind", "300.1.1.1", "--refuse"}, 1, "not an IPv4 address"},
      {{"--log", "/nonexistent-dir/x.log"}, 1, "/nonexistent-dir/x.log"},
  };
  for (const auto& c : cases) {
    RunResult r = RunSim(c.args);
    EXPECT_EQ(r.status, c.status) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(Recording, APortInUseStopsTheStartWithAMessage) {
  NETNS_OR_SKIP();
  // Holds the port until the end of the test, so it stays taken for the whole run of the
  // simulator.
  platform::UniqueFd busy(socket(AF_INET, SOCK_STREAM, 0));
  int one = 1;  // earlier tests of this process may leave 9100 in TIME_WAIT
  setsockopt(busy.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The zeroed address is INADDR_ANY, so the port is taken on every local IPv4 address.
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(9100);
  ASSERT_EQ(bind(busy.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  // Binding alone is not enough: Linux lets two sockets with SO_REUSEADDR bind the same port as
  // long as neither listens.
  ASSERT_EQ(listen(busy.get(), 1), 0);
  RunResult r = RunSim({"--log", "-"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("9100"), std::string::npos) << r.err;
  // With the log on standard output, the failure has to appear there as well as on standard error.
  EXPECT_NE(r.out.find("error t="), std::string::npos) << r.out;
}

}  // namespace
}  // namespace testsim
