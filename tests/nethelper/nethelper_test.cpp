// The network helper refuses every malformed request before it touches anything, and does the
// well-formed ones: first its parser as a table, then the program against the kernel in a
// namespace of the test's own, with an Ethernet link (veth), a link that is not Ethernet (tun) and
// the loopback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tillora/nethelper/Request.h"

using namespace tillora;

namespace {

using Args = std::vector<std::string>;

TEST(NetHelperRequest, MalformedRequestsAreRefusedWithWords) {
  const struct {
    Args args;
    const char* words;
  } cases[] = {
      {{}, "no request"},
      {{"delete", "vh0"}, "unknown request"},
      {{"add", "vh0", "10.0.0.5/24"}, "takes 3 arguments"},
      {{"add", "vh0", "10.0.0.5/24", "60", "extra"}, "takes 3 arguments"},
      {{"flush-arp"}, "takes 1 arguments"},
      {{"add", "", "10.0.0.5/24", "60"}, "not an interface name"},
      {{"add", "../eth0", "10.0.0.5/24", "60"}, "not an interface name"},
      {{"add", "eth0:tq", "10.0.0.5/24", "60"}, "not an interface name"},
      {{"add", "a-name-too-long0", "10.0.0.5/24", "60"}, "not an interface name"},
      {{"add", "vh0", "10.0.0.5", "60"}, "not A.B.C.D/PREFIX"},
      {{"add", "vh0", "10.0.0.256/24", "60"}, "not an IPv4 address"},
      {{"add", "vh0", "10.0.0/24", "60"}, "not an IPv4 address"},
      {{"add", "vh0", "10.0.0.05/24", "60"}, "not an IPv4 address"},
      {{"add", "vh0", " 10.0.0.5/24", "60"}, "not an IPv4 address"},
      {{"add", "vh0", "10.0.0.5/7", "60"}, "prefix length"},
      {{"add", "vh0", "10.0.0.5/31", "60"}, "prefix length"},
      {{"add", "vh0", "10.0.0.5/-1", "60"}, "prefix length"},
      {{"add", "vh0", "0.0.0.0/24", "60"}, "unspecified"},
      {{"add", "vh0", "0.1.2.3/24", "60"}, "0.0.0.0/8"},
      {{"add", "vh0", "127.0.0.5/24", "60"}, "loopback"},
      {{"add", "vh0", "224.0.0.1/24", "60"}, "multicast"},
      {{"add", "vh0", "255.255.255.255/24", "60"}, "reserved or broadcast"},
      {{"add", "vh0", "192.168.5.255/24", "60"}, "broadcast address of its /24"},
      {{"add", "vh0", "10.0.0.5/24", "9"}, "lifetime"},
      {{"add", "vh0", "10.0.0.5/24", "3601"}, "lifetime"},
      {{"add", "vh0", "10.0.0.5/24", "0"}, "lifetime"},
      {{"add", "vh0", "10.0.0.5/24", "forever"}, "lifetime"},
      {{"remove", "vh0", "10.0.0.5/33"}, "prefix length"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    const auto parsed = nethelper::ParseRequest(c.args);
    EXPECT_FALSE(parsed.request.has_value()) << shown;
    EXPECT_NE(parsed.error.find(c.words), std::string::npos) << shown << ": " << parsed.error;
  }
}

TEST(NetHelperRequest, WellFormedRequests) {
  auto p = nethelper::ParseRequest({"add", "eth0", "192.168.5.253/24", "60"});
  ASSERT_TRUE(p.request) << p.error;
  EXPECT_EQ(p.request->verb, nethelper::Verb::Add);
  EXPECT_EQ(p.request->address, (std::array<std::uint8_t, 4>{192, 168, 5, 253}));
  EXPECT_EQ(p.request->prefixLength, 24);
  EXPECT_EQ(p.request->lifetimeSeconds, 60u);
  p = nethelper::ParseRequest({"remove", "eth0", "192.168.6.0/24"});
  ASSERT_TRUE(p.request) << p.error;
  p = nethelper::ParseRequest({"flush-arp", "enp3s0"});
  ASSERT_TRUE(p.request) << p.error;
  EXPECT_EQ(p.request->verb, nethelper::Verb::FlushArp);
}

TEST(NetHelperRequest, OnlyEthernetLinksThatExist) {
  EXPECT_NE(nethelper::CheckLink("x", {false, 1, false, false}).find("no interface"),
            std::string::npos);
  EXPECT_NE(nethelper::CheckLink("lo", {true, 772, true, false}).find("loopback"),
            std::string::npos);
  EXPECT_NE(nethelper::CheckLink("tun0", {true, 65534, false, false}).find("not an Ethernet"),
            std::string::npos);
  EXPECT_NE(nethelper::CheckLink("wlan0", {true, 1, false, true}).find("wireless"),
            std::string::npos);
  EXPECT_EQ(nethelper::CheckLink("eth0", {true, 1, false, false}), "");
}

std::string State() {
  std::string a, n, r;
  testnet::Ip({"-4", "-o", "addr", "show"}, &a);
  testnet::Ip({"-4", "neigh", "show"}, &n);
  testnet::Ip({"-4", "route", "show", "table", "all"}, &r);
  return a + "--\n" + n + "--\n" + r;
}

struct Reply {
  int status = -1;
  std::string out;
};

Reply Helper(const Args& args) {
  Args argv{NET_HELPER_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  Reply r;
  r.status = testnet::RunProgram(argv, &r.out);
  return r;
}

class NetHelperProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    NETNS_OR_SKIP();
    ASSERT_TRUE(testnet::Ip({"tuntap", "add", "tun0", "mode", "tun"}));
    tun_ = true;
    peer_ = std::make_unique<testnet::NamedNetns>("nethelper");
    ASSERT_TRUE(peer_->ok()) << peer_->error();
    veth_ = std::make_unique<testnet::VethPair>("vh0", *peer_, "vp0");
    ASSERT_TRUE(veth_->ok()) << veth_->error();
    ASSERT_TRUE(veth_->AddLocalAddress("10.1.2.30/24"));
    ASSERT_TRUE(veth_->AddPeerAddress("10.1.2.1/24"));
    ASSERT_TRUE(veth_->Up());
    // Configured by someone else: never the helper's to remove.
    ASSERT_TRUE(testnet::Ip({"addr", "add", "10.5.0.1/24", "dev", "vh0"}));
  }
  void TearDown() override {
    veth_.reset();
    peer_.reset();
    if (tun_) testnet::Ip({"tuntap", "del", "tun0", "mode", "tun"});
  }
  bool tun_ = false;
  std::unique_ptr<testnet::NamedNetns> peer_;
  std::unique_ptr<testnet::VethPair> veth_;
};

TEST_F(NetHelperProgram, BadRequestsAreRefusedAndChangeNothing) {
  const Args cases[] = {
      {},
      {"add", "vh0", "10.9.0.5/24"},
      {"add", "vh0", "127.0.0.9/8", "60"},
      {"add", "vh0", "10.9.0.255/24", "60"},
      {"add", "vh0", "10.9.0.5/24", "100000"},
      {"add", "nosuch0", "10.9.0.5/24", "60"},
      {"add", "lo", "10.9.0.5/24", "60"},
      {"add", "tun0", "10.9.0.5/24", "60"},
      {"flush-arp", "tun0"},
      {"flush-arp", "lo"},
      {"remove", "vh0", "10.1.2.30/24"},     // the adapter's own address
      {"remove", "vh0", "10.5.0.1/24"},      // someone else's
      {"remove", "vh0", "10.9.0.5/24"},      // not there at all
      {"add", "vh0", "10.1.2.30/24", "60"},  // already the adapter's own
  };
  const std::string before = State();
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += "[" + a + "]";
    const Reply r = Helper(args);
    EXPECT_NE(r.status, 0) << shown;
    EXPECT_EQ(r.out.rfind("error: ", 0), 0u) << shown << ": " << r.out;
    EXPECT_GT(r.out.size(), 8u) << shown << ": the refusal has words";
    EXPECT_EQ(State(), before) << shown;
  }
}

TEST_F(NetHelperProgram, AddsMarkedAddressesRemovesOnlyThoseAndFlushes) {
  const std::string before = State();
  Reply r = Helper({"add", "vh0", "192.168.5.253/24", "30"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "ok\n");
  std::string row;
  testnet::Ip({"-4", "addr", "show", "to", "192.168.5.253"}, &row);
  EXPECT_NE(row.find("vh0:tq"), std::string::npos) << row;
  EXPECT_EQ(row.find("forever"), std::string::npos) << row;
  // Once there, it is an address of this computer: a second add is refused.
  r = Helper({"add", "vh0", "192.168.5.253/24", "30"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("already an address of this computer"), std::string::npos) << r.out;

  r = Helper({"remove", "vh0", "192.168.5.253/24"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(State(), before);

  // A learned neighbour row goes, the permanent one stays.
  testnet::Ip({"neigh", "add", "10.1.2.77", "lladdr", "02:00:00:00:00:77", "dev", "vh0", "nud",
               "permanent"});
  testnet::Ip(
      {"neigh", "add", "10.1.2.78", "lladdr", "02:00:00:00:00:78", "dev", "vh0", "nud", "stale"});
  r = Helper({"flush-arp", "vh0"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::string neigh;
  testnet::Ip({"-4", "neigh", "show", "dev", "vh0"}, &neigh);
  EXPECT_NE(neigh.find("10.1.2.77"), std::string::npos) << neigh;
  EXPECT_EQ(neigh.find("10.1.2.78"), std::string::npos) << neigh;
}

}  // namespace
