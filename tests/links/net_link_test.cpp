// CNetLink against real sockets in the test's own network namespace.
#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/clock.h"
#include "tests/support/fd_read.h"
#include "tests/support/netns.h"
#include "tests/support/tcp_peer.h"
#include "tillora/links/NetLink.h"

using namespace tillora;

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class VirtualClockScope {
 public:
  VirtualClockScope() { platform::SetClock(&clock_); }
  ~VirtualClockScope() { platform::SetClock(nullptr); }
  platform::VirtualClock& clock() { return clock_; }

 private:
  platform::VirtualClock clock_;
};

TEST(NetLink, FreshLinkUsesPort9100AndHoldsNoSocket) {
  CNetLink link;
  EXPECT_EQ(link.port(), 9100);
  EXPECT_FALSE(link.holdsSocket());
  const unsigned char b = 0x1B;
  EXPECT_FALSE(link.Send(&b, 1));
}

TEST(NetLink, SendsEveryByteIncludingZeros) {
  NETNS_OR_SKIP();
  auto listener = testpeer::Listen("127.0.0.1", 9100);
  ASSERT_TRUE(listener.valid());
  CNetLink link;
  ASSERT_TRUE(link.Connect("127.0.0.1"));
  auto peer = testpeer::Accept(listener.get());
  ASSERT_TRUE(peer.valid());

  const Bytes kick = {0x1B, 0x40, 0x1B, 0x70, 0x00, 0x32, 0xC8};
  ASSERT_TRUE(link.Send(kick.data(), kick.size()));
  const Bytes zeros(16, 0x00);
  ASSERT_TRUE(link.Send(zeros.data(), zeros.size()));
  Bytes want = kick;
  want.insert(want.end(), zeros.begin(), zeros.end());
  EXPECT_EQ(testio::ReadUntilQuiet(peer.get(), want.size(), 2000), want);
}

TEST(NetLink, AddressValueAndDottedTextReachTheSameAddress) {
  NETNS_OR_SKIP();
  ASSERT_TRUE(testnet::Ip({"addr", "replace", "192.168.123.100/32", "dev", "lo"}));
  auto listener = testpeer::Listen("192.168.123.100", 9100);
  ASSERT_TRUE(listener.valid());

  CNetLink byValue;
  ASSERT_TRUE(byValue.ConnectAddress(0xC0A87B64));
  auto a = testpeer::Accept(listener.get());
  ASSERT_TRUE(a.valid());
  EXPECT_EQ(testpeer::LocalAddress(a.get()), "192.168.123.100:9100");

  CNetLink byText;
  ASSERT_TRUE(byText.Connect("192.168.123.100"));
  auto b = testpeer::Accept(listener.get());
  ASSERT_TRUE(b.valid());
  EXPECT_EQ(testpeer::LocalAddress(b.get()), "192.168.123.100:9100");
}

TEST(NetLink, SetPortTakesEffectAtTheNextConnect) {
  NETNS_OR_SKIP();
  auto listener = testpeer::Listen("127.0.0.1", 4000);
  ASSERT_TRUE(listener.valid());
  CNetLink link;
  EXPECT_FALSE(link.Connect("127.0.0.1"));  // nothing listens on 9100
  EXPECT_TRUE(link.SetPort(4000));
  EXPECT_EQ(link.port(), 4000);
  ASSERT_TRUE(link.Connect("127.0.0.1"));
  EXPECT_TRUE(testpeer::Accept(listener.get()).valid());
}

TEST(NetLink, RefusedConnectionFailsWellWithinTheSecond) {
  NETNS_OR_SKIP();
  CNetLink link;
  auto start = Clock::now();
  EXPECT_FALSE(link.ConnectAddress(0x7F000001));
  EXPECT_LT(SecondsSince(start), 0.5);
  // The failed attempt's socket stays with the link until the next connect or destruction.
  EXPECT_TRUE(link.holdsSocket());
  const unsigned char b = 0;
  EXPECT_FALSE(link.Send(&b, 1));
}

TEST(NetLink, SilentAddressGivesUpAfterAboutOneSecond) {
  NETNS_OR_SKIP();
  ASSERT_TRUE(testpeer::MakeBlackHole());
  CNetLink link;
  auto start = Clock::now();
  EXPECT_FALSE(link.Connect("10.77.0.99"));
  const double took = SecondsSince(start);
  EXPECT_GE(took, 0.9);
  EXPECT_LE(took, 1.5);
  EXPECT_TRUE(link.holdsSocket());
  // The attempt may still be running in the kernel; the link must not treat it as connected.
  const unsigned char b = 0;
  EXPECT_FALSE(link.Send(&b, 1));
  std::size_t count = 1;
  unsigned char buf[1];
  EXPECT_FALSE(link.Receive(buf, &count));
}

TEST(NetLink, TextThatIsNoAddressFailsAtOnce) {
  NETNS_OR_SKIP();
  const std::vector<std::string> texts = {
      "printer.local",  "", "1.2.3.4.5", "127.0.0.1x", std::string("127.0.0.1\0junk", 14),
      "255.255.255.255"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    auto listener = testpeer::Listen("127.0.0.1", 9100);  // a wrong parse must not land here
    CNetLink link;
    auto start = Clock::now();
    EXPECT_FALSE(link.Connect(text));
    EXPECT_LT(SecondsSince(start), 0.5);
  }
}

TEST(NetLink, AllZeroAddressNeverReachesThisComputer) {
  NETNS_OR_SKIP();
  // Linux routes a connect to 0.0.0.0 to the local host; a blank printer address must not find a
  // local listener that way.
  auto listener = testpeer::Listen("127.0.0.1", 9100);
  CNetLink link;
  auto start = Clock::now();
  EXPECT_FALSE(link.ConnectAddress(0));
  EXPECT_FALSE(link.Connect("0.0.0.0"));
  EXPECT_LT(SecondsSince(start), 0.5);
}

TEST(NetLink, ConnectingAgainClosesTheFirstSocket) {
  NETNS_OR_SKIP();
  auto listener = testpeer::Listen("127.0.0.1", 9100);
  ASSERT_TRUE(listener.valid());
  CNetLink link;
  ASSERT_TRUE(link.Connect("127.0.0.1"));
  auto first = testpeer::Accept(listener.get());
  ASSERT_TRUE(first.valid());
  ASSERT_TRUE(link.Connect("127.0.0.1"));
  EXPECT_TRUE(testpeer::SeesEndOfFile(first.get()));
  auto second = testpeer::Accept(listener.get());
  ASSERT_TRUE(second.valid());
  const unsigned char b = 0x0A;
  ASSERT_TRUE(link.Send(&b, 1));
  EXPECT_EQ(testio::ReadUntilQuiet(second.get(), 1, 2000), Bytes{0x0A});
}

TEST(NetLink, ReceiveReturnsWhatHasArrivedWithoutWaiting) {
  NETNS_OR_SKIP();
  VirtualClockScope clock;
  auto listener = testpeer::Listen("127.0.0.1", 4000);
  ASSERT_TRUE(listener.valid());
  CNetLink link;
  link.SetPort(4000);
  ASSERT_TRUE(link.Connect("127.0.0.1"));
  auto peer = testpeer::Accept(listener.get());
  ASSERT_TRUE(peer.valid());

  // Nothing answered yet: false at once, count untouched, one 1 ms sleep.
  unsigned char buf[8] = {};
  std::size_t count = 5;
  auto start = Clock::now();
  EXPECT_FALSE(link.Receive(buf, &count));
  EXPECT_LT(SecondsSince(start), 0.1);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(clock.clock().sleeps(), std::vector<unsigned>{1});

  const Bytes reply = {0x10, 0x00, 0x0F, 0x12};
  ASSERT_EQ(send(peer.get(), reply.data(), reply.size(), 0), 4);
  ASSERT_TRUE(testpeer::WaitAcked(peer.get()));
  count = 5;
  ASSERT_TRUE(link.Receive(buf, &count));
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(Bytes(buf, buf + 4), reply);

  // The printer hung up: the call succeeds with no bytes.
  ASSERT_EQ(shutdown(peer.get(), SHUT_WR), 0);
  ASSERT_TRUE(testpeer::WaitAcked(peer.get()));
  peer.reset();
  count = 5;
  ASSERT_TRUE(link.Receive(buf, &count));
  EXPECT_EQ(count, 0u);
}

TEST(NetLink, PeerHangingUpMidStreamDoesNotKillTheProcess) {
  NETNS_OR_SKIP();
  // Default SIGPIPE action: if a send raised it, this test process would die.
  std::signal(SIGPIPE, SIG_DFL);
  auto listener = testpeer::Listen("127.0.0.1", 9100);
  ASSERT_TRUE(listener.valid());
  CNetLink link;
  ASSERT_TRUE(link.Connect("127.0.0.1"));
  {
    auto peer = testpeer::Accept(listener.get());
    ASSERT_TRUE(peer.valid());
    ASSERT_EQ(testio::ReadUntilQuiet(peer.get(), 0, 2000).size(), 0u);
  }  // closed by the peer here
  // The first failing send reports the reset; the ones after it are the ones that would raise
  // SIGPIPE, so keep sending after the first failure.
  const Bytes chunk(512, 0x41);
  int failures = 0;
  for (int i = 0; i < 200 && failures < 5; ++i) {
    if (!link.Send(chunk.data(), chunk.size())) ++failures;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(failures, 5);
}

// A job larger than the socket's buffers goes out whole, repeat after repeat, to a printer that
// reads at its own pace: a single non-blocking send would hand over only what fits and report
// nothing, and the next job would follow a cut-off one.
TEST(NetLink, LargeJobsGoOutWholeToASlowReader) {
  NETNS_OR_SKIP();
  auto listener = testpeer::Listen("127.0.0.1", 9100);
  ASSERT_TRUE(listener.valid());
  CNetLink link;
  ASSERT_TRUE(link.Connect("127.0.0.1"));
  auto peer = testpeer::Accept(listener.get());
  ASSERT_TRUE(peer.valid());
  constexpr int kRepeats = 4;
  Bytes job(1 << 20);
  for (std::size_t i = 0; i < job.size(); ++i) job[i] = static_cast<unsigned char>(i * 7);
  std::size_t received = 0;
  bool same = true;
  std::thread printer([&] {
    // A printer that takes a little at a time.
    const Bytes all = testio::ReadUntilQuiet(peer.get(), job.size() * kRepeats, 3000);
    received = all.size();
    for (std::size_t i = 0; i < all.size() && same; ++i) same = all[i] == job[i % job.size()];
  });
  int sentWhole = 0;
  for (int r = 0; r < kRepeats; ++r) sentWhole += link.Send(job.data(), job.size()) ? 1 : 0;
  printer.join();
  EXPECT_EQ(sentWhole, kRepeats);
  EXPECT_EQ(received, job.size() * kRepeats);
  EXPECT_TRUE(same);
}

// A printer that accepts but takes no byte: the send gives up after the 5 s send time-out and
// reports it, instead of returning as if the job went out.
TEST(NetLink, SendToAPrinterThatTakesNothingFailsAfterFiveSeconds) {
  NETNS_OR_SKIP();
  auto listener = testpeer::Listen("127.0.0.1", 9100);
  ASSERT_TRUE(listener.valid());
  CNetLink link;
  ASSERT_TRUE(link.Connect("127.0.0.1"));
  auto peer = testpeer::Accept(listener.get());
  ASSERT_TRUE(peer.valid());
  const Bytes job(16 << 20, 0x41);  // far more than both sides' buffers hold
  const auto start = Clock::now();
  EXPECT_FALSE(link.Send(job.data(), job.size()));
  const double took = SecondsSince(start);
  EXPECT_GE(took, 4.9);
  EXPECT_LT(took, 7.0);
}

}  // namespace
