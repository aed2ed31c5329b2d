// Faults on demand: refused connections, a printer that never reads, one that hangs up after N
// bytes, late and short status answers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include "tests/support/netns.h"
#include "tests/support/sim_client.h"
#include "tests/support/sim_process.h"

namespace testsim {
namespace {

using testbytes::ToHex;

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

TEST(Faults, RefuseListensOnNoPort) {
  NETNS_OR_SKIP();
  SimProcess sim({"--refuse"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  for (std::uint16_t port : {9100, 4000}) {
    int err = 0;
    EXPECT_FALSE(ConnectTcp("127.0.0.1", port, &err).valid());
    EXPECT_EQ(err, ECONNREFUSED) << port;
  }
  EXPECT_EQ(sim.Count([](const SimEvent& l) { return l.kind == "listen"; }), 0u);
}

TEST(Faults, NoReadAcceptsButNeverTakesAByteNorAnswers) {
  NETNS_OR_SKIP();
  SimProcess sim({"--no-read"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  auto is_close = [](const SimEvent& l) { return l.kind == "close"; };
  {
    auto c = ConnectTcp("127.0.0.1", 9100);
    ASSERT_TRUE(c.valid());
    SendAll(c.get(), {0x1B, 0x76});
    EXPECT_TRUE(RecvFor(c.get(), 4, milliseconds(300)).empty());
  }
  // A peer that goes away is still noticed, so connections do not pile up.
  auto first = sim.WaitFor(is_close);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Get("bytes"), "0");

  auto c = ConnectTcp("127.0.0.1", 4000);
  ASSERT_TRUE(c.valid());
  // Keep sending without blocking until the kernel's buffers are full: nobody drains them.
  fcntl(c.get(), F_SETFL, fcntl(c.get(), F_GETFL) | O_NONBLOCK);
  std::vector<std::uint8_t> chunk(65536, 0x41);
  bool blocked = false;
  for (int i = 0; i < 1000 && !blocked; ++i) {
    if (send(c.get(), chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) blocked = errno == EAGAIN;
  }
  EXPECT_TRUE(blocked);
  EXPECT_EQ(sim.Count([](const SimEvent& l) { return l.kind == "rx" || l.kind == "tx"; }), 0u);
  // With the window shut a FIN cannot get through; a reset can.
  linger abort{1, 0};
  setsockopt(c.get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  c.reset();
  EXPECT_TRUE(sim.WaitForCount(is_close, 2));
}

TEST(Faults, CloseAfterTakesExactlyNBytesThenHangsUp) {
  NETNS_OR_SKIP();
  SimProcess sim({"--close-after", "5"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  auto c = ConnectTcp("127.0.0.1", 9100);
  SendAll(c.get(), {0x1B, 0x40, 0x00, 0x41});
  ASSERT_TRUE(sim.WaitFor([](const SimEvent& l) { return l.kind == "rx"; }));
  SendAll(c.get(), {0x42, 0x43, 0x44, 0x45});
  auto close = sim.WaitFor([](const SimEvent& l) { return l.kind == "close"; });
  ASSERT_TRUE(close);
  EXPECT_EQ(close->Get("by"), "sim");
  EXPECT_EQ(close->Get("reason"), "close-after");
  EXPECT_EQ(ToHex(sim.Received("9100", std::stoi(close->Get("conn")))), "1B40004142");
  // The client sees the end of the connection.
  char b;
  EXPECT_LE(recv(c.get(), &b, 1, 0), 0);

  // Zero: every connection is closed right after it is accepted.
  SimProcess none({"--close-after", "0", "--port-print", "9300", "--port-config", "off"});
  ASSERT_TRUE(none.ready()) << none.failure();
  auto d = ConnectTcp("127.0.0.1", 9300);
  ASSERT_TRUE(none.WaitFor([](const SimEvent& l) { return l.kind == "close"; }));
  EXPECT_LE(recv(d.get(), &b, 1, 0), 0);
}

TEST(Faults, ReplyDelayAnswersLate) {
  NETNS_OR_SKIP();
  SimProcess sim({"--reply-delay", "400"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  auto c = ConnectTcp("127.0.0.1", 4000);
  auto start = Clock::now();
  SendAll(c.get(), {0x1B, 0x76});
  EXPECT_TRUE(RecvFor(c.get(), 4, milliseconds(250)).empty());
  Bytes late = RecvFor(c.get(), 4, milliseconds(2000));
  EXPECT_EQ(ToHex(late), "14000000");
  EXPECT_GE(Clock::now() - start, milliseconds(400));
}

TEST(Faults, ReplyBytesAnswersShort) {
  NETNS_OR_SKIP();
  struct Case {
    const char* n;
    const char* expect;
  };
  for (Case k : {Case{"2", "1400"}, Case{"0", ""}, Case{"9", "14000000"}}) {
    SimProcess sim({"--reply-bytes", k.n});
    ASSERT_TRUE(sim.ready()) << sim.failure();
    auto c = ConnectTcp("127.0.0.1", 4000);
    SendAll(c.get(), {0x1B, 0x76});
    EXPECT_EQ(ToHex(RecvFor(c.get(), 16, milliseconds(300))), k.expect) << k.n;
    // The query was seen even when nothing went back.
    auto tx = sim.WaitFor([](const SimEvent& l) { return l.kind == "tx"; });
    ASSERT_TRUE(tx);
    EXPECT_EQ(tx->Get("hex"), k.expect);
  }
}

TEST(Faults, ConnectionsBeyondTheLimitAreClosedAtOnce) {
  NETNS_OR_SKIP();
  SimProcess sim({});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  std::vector<platform::UniqueFd> conns;
  for (int i = 0; i < 130; ++i) conns.push_back(ConnectTcp("127.0.0.1", 9100));
  auto is_accept = [](const SimEvent& l) { return l.kind == "accept"; };
  ASSERT_TRUE(sim.WaitForCount(is_accept, 130));
  auto limited = [](const SimEvent& l) { return l.kind == "close" && l.Get("reason") == "limit"; };
  ASSERT_TRUE(sim.WaitForCount(limited, 2));
  EXPECT_EQ(sim.Count(limited), 2u);
  // The ones kept still work.
  SendAll(conns.front().get(), {0x1B, 0x76});
  EXPECT_EQ(ToHex(RecvFor(conns.front().get(), 4, milliseconds(1000))), "14000000");
}

}  // namespace
}  // namespace testsim
