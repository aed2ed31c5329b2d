// The socket wrapper's own answers: addresses, and failures readable in words.
#include "platform/tcp.h"

#include <chrono>
#include <string>

#include "gtest/gtest.h"
#include "tests/support/netns.h"
#include "tests/support/tcp_peer.h"

namespace {

TEST(Tcp, DottedTextParsesLikeInetAddr) {
  struct Case {
    std::string text;
    std::uint32_t hostOrder;
  };
  // In the short form the last part fills all remaining bytes, so 10.1 is 10.0.0.1. The broadcast
  // address is all ones, the same value as the failure answer, so the two cannot be told apart.
  // The last text needs its explicit length of 9 to keep the NUL inside; a parser that stopped
  // there would accept 1.2.3.4.
  const Case cases[] = {
      {"192.168.123.100", 0xC0A87B64},
      {"127.0.0.1", 0x7F000001},
      {"0x7f.1", 0x7F000001},  // the classic short and hex forms
      {"10.1", 0x0A000001},
      {"255.255.255.255", platform::kInvalidAddress},
      {"256.1.1.1", platform::kInvalidAddress},
      {"printer", platform::kInvalidAddress},
      {"", platform::kInvalidAddress},
      {std::string("1.2.3.4\0"
                   "5",
                   9),
       platform::kInvalidAddress},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::NetworkToHost32(platform::ParseDottedAddress(c.text)), c.hostOrder);
  }
  EXPECT_EQ(platform::NetworkToHost32(platform::HostToNetwork32(0xC0A87B64)), 0xC0A87B64u);
}

TEST(Tcp, FailuresSayWhatWentWrong) {
  NETNS_OR_SKIP();
  ASSERT_TRUE(testpeer::MakeBlackHole());
  const std::uint32_t loopback = platform::HostToNetwork32(0x7F000001);
  struct Case {
    const char* name;
    std::uint32_t address;
    std::uint16_t port;
    const char* words;
  };
  const Case cases[] = {
      {"refused", loopback, 9, "Connection refused"},
      {"no route", platform::HostToNetwork32(0x0B000001), 9100, "unreachable"},
      {"silence", platform::HostToNetwork32(0x0A4D0063), 9100, "no answer within 300 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // Each row gets a new socket, so no failed connect can affect the next one.
    auto fd = platform::TcpCreate(&error);
    ASSERT_TRUE(fd.valid()) << error;
    // On a non-blocking socket connect() returns at once, which leaves the waiting to the 300 ms
    // limit instead of the kernel's much longer one.
    ASSERT_TRUE(platform::SetNonBlocking(fd.get(), &error)) << error;
    EXPECT_FALSE(platform::TcpConnect(fd.get(), c.address, c.port, 300, &error));
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
  }
}

TEST(Tcp, SendAndReceiveOnAClosedOrUnconnectedSocketFailInWords) {
  std::string error;
  auto fd = platform::TcpCreate(&error);
  ASSERT_TRUE(fd.valid()) << error;
  // 99 is a marker: a failed send must overwrite it with 0, while the failed receive below must
  // leave its count at 4.
  std::size_t sent = 99;
  const char byte = 0;
  EXPECT_FALSE(platform::TcpSendOnce(fd.get(), &byte, 1, &sent, &error));
  EXPECT_EQ(sent, 0u);
  EXPECT_EQ(error.rfind("send: ", 0), 0u) << error;
  char buf[4];
  std::size_t count = 4;
  EXPECT_FALSE(platform::TcpReceiveOnce(-1, buf, &count, &error));
  EXPECT_EQ(count, 4u);
  // Descriptor -1 gives EBADF every time, so the whole text can be compared here.
  EXPECT_EQ(error, "recv: Bad file descriptor");
  EXPECT_FALSE(platform::SetNonBlocking(-1, &error));
  EXPECT_FALSE(platform::TcpSetReceiveTimeout(-1, 5000, &error));
  EXPECT_EQ(error.rfind("setsockopt(SO_RCVTIMEO)", 0), 0u) << error;
}

TEST(Tcp, SocketTimeoutsAreSetInMilliseconds) {
  std::string error;
  auto fd = platform::TcpCreate(&error);
  ASSERT_TRUE(fd.valid());
  ASSERT_TRUE(platform::TcpSetReceiveTimeout(fd.get(), 5000, &error)) << error;
  ASSERT_TRUE(platform::TcpSetSendTimeout(fd.get(), 1500, &error)) << error;
  // Read back from the kernel, 1500 ms must be split into 1 s and 500000 us; passing the
  // milliseconds on as either field alone would show here.
  timeval tv{};
  socklen_t len = sizeof tv;
  ASSERT_EQ(getsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, &len), 0);
  EXPECT_EQ(tv.tv_sec, 5);
  EXPECT_EQ(tv.tv_usec, 0);
  ASSERT_EQ(getsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, &len), 0);
  EXPECT_EQ(tv.tv_sec, 1);
  EXPECT_EQ(tv.tv_usec, 500000);
}

}  // namespace
