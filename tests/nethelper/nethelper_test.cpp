// The network helper refuses every malformed request before it touches anything, and does the
// well-formed ones: first its parser as a table, then the program against the kernel in a
// namespace of the test's own, with an Ethernet link (veth), a link that is not Ethernet (tun) and
// the loopback. The program runs as the user nobody holding CAP_NET_ADMIN, as a member of its
// group does; its refusals of what the IP reset never asks for are a table of their own, each
// leaving the computer as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtnetlink.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tests/support/run_as_nobody.h"
#include "tests/support/temp_dir.h"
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

// As a member of the helper's group runs it: the user nobody, CAP_NET_ADMIN and nothing else.
Reply Helper(const Args& args, const std::vector<std::string>& env = {}) {
  Args argv{NET_HELPER_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  const testnet::NobodyRun run = testnet::RunAsNobodyWithNetAdmin(argv, env, 10000);
  return {run.timedOut ? -2 : run.status, run.output};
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

// A process that keeps running for the test: the owner of another window's temporary address.
testnet::ChildProcess Running() {
  const pid_t pid = fork();
  if (pid == 0) {
    pause();
    _exit(0);
  }
  return testnet::ChildProcess(pid);
}

// The pid of a process that has ended: the owner of a leftover.
pid_t Gone() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
    text.replace(at, what.size(), with);
    at += with.size();
  }
  return text;
}

// Every kind of link the IP reset must never touch, next to the adapter, and what the computer
// already uses: a route through a gateway, an address on another link, a host on the cable that
// holds the printer's neighbour address in another subnet.
class NetHelperRefusals : public NetHelperProgram {
 protected:
  void SetUp() override {
    NetHelperProgram::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::vector<Args> made = {
        {"link", "add", "br0", "type", "bridge"},
        {"link", "add", "vxlan0", "type", "vxlan", "id", "42", "dstport", "4789"},
        {"tuntap", "add", "tap0", "mode", "tap"},
        {"link", "add", "mv0", "link", "vh0", "type", "macvlan"},
    };
    for (const Args& a : made) ASSERT_TRUE(testnet::Ip(a)) << a[2];
    links_ = true;
    for (const char* l : {"br0", "vxlan0", "tap0", "mv0"}) {
      ASSERT_TRUE(testnet::Ip({"link", "set", l, "up"})) << l;
    }
    ASSERT_TRUE(testnet::Ip({"route", "add", "10.77.0.0/16", "via", "10.1.2.254"}));
    ASSERT_TRUE(testnet::Ip({"route", "add", "10.78.0.0/16", "nexthop", "via", "10.1.2.252",
                             "nexthop", "via", "10.1.2.253"}));
    ASSERT_TRUE(testnet::Ip({"addr", "add", "10.66.0.1/24", "dev", "tun0"}));
    ASSERT_TRUE(peer_->Ip({"addr", "add", "192.168.5.9/24", "dev", "vp0"}));
    // The kernel's default, which a distribution may have changed for the whole computer.
    for (const char* conf : {"all", "vh0"}) {
      std::ofstream(std::string("/proc/sys/net/ipv4/conf/") + conf + "/promote_secondaries")
          << "0\n";
    }
  }
  void TearDown() override {
    if (links_) {
      for (const char* l : {"br0", "vxlan0", "mv0"}) testnet::Ip({"link", "del", l});
      testnet::Ip({"tuntap", "del", "tap0", "mode", "tap"});
    }
    NetHelperProgram::TearDown();
  }
  bool links_ = false;
};

TEST_F(NetHelperRefusals, WhatTheIpResetNeverAsksForIsRefusedAndChangesNothing) {
  testnet::ChildProcess window = Running();
  const std::string running = std::to_string(window.pid());
  const std::string gone = std::to_string(Gone());
  const Args marked{"valid_lft", "60", "preferred_lft", "60"};
  auto temporary = [&](const char* cidr, const char* dev, const char* label) {
    Args a{"addr", "add", cidr, "dev", dev, "label", label};
    a.insert(a.end(), marked.begin(), marked.end());
    return a;
  };
  const struct {
    const char* what;
    std::vector<Args> prepared;  // {running} and {gone}: an owner pid
    Args request;
    const char* refusal;
  } cases[] = {
      {"an address on a bridge", {}, {"add", "br0", "10.1.2.50/24", "60"}, "not-adapter"},
      {"an address on a VXLAN", {}, {"add", "vxlan0", "10.1.2.50/24", "60"}, "not-adapter"},
      {"an address on a tap", {}, {"add", "tap0", "10.1.2.50/24", "60"}, "not-adapter"},
      {"an address on a macvlan", {}, {"add", "mv0", "10.1.2.50/24", "60"}, "not-adapter"},
      {"flushing a bridge's neighbours", {}, {"flush-arp", "br0"}, "not-adapter"},
      {"flushing a macvlan's neighbours", {}, {"flush-arp", "mv0"}, "not-adapter"},
      {"removing a marked address of a macvlan",
       {temporary("10.1.2.51/24", "mv0", "mv0:tq{gone}")},
       {"remove", "mv0", "10.1.2.51/24"},
       "not-adapter"},
      {"a /8 on the uplink", {}, {"add", "vh0", "10.9.0.5/8", "60"}, "wrong-prefix"},
      {"a narrower prefix", {}, {"add", "vh0", "192.168.5.5/28", "60"}, "wrong-prefix"},
      {"the gateway of a route", {}, {"add", "vh0", "10.1.2.254/24", "60"}, "gateway"},
      {"a next hop of a multipath route", {}, {"add", "vh0", "10.1.2.253/24", "60"}, "gateway"},
      {"an address of another link of this computer",
       {},
       {"add", "vh0", "10.66.0.1/24", "60"},
       "own-address"},
      {"a neighbour known as reachable",
       {{"neigh", "replace", "10.1.2.77", "lladdr", "02:00:00:00:00:77", "dev", "vh0", "nud",
         "reachable"}},
       {"add", "vh0", "10.1.2.77/24", "60"},
       "known-neighbour"},
      {"the network address of the subnet",
       {},
       {"add", "vh0", "10.1.2.0/24", "60"},
       "network-or-broadcast"},
      {"a host on the cable holds it", {}, {"add", "vh0", "10.1.2.1/24", "60"}, "answered"},
      {"a PC holds the printer's neighbour address in another subnet",
       {},
       {"add", "vh0", "192.168.5.9/24", "60"},
       "answered"},
      {"a second temporary address beside another window's",
       {temporary("192.168.5.20/24", "vh0", "vh0:tq{running}")},
       {"add", "vh0", "192.168.5.21/24", "60"},
       "one-at-a-time"},
      {"another window's temporary address while it runs",
       {temporary("192.168.5.20/24", "vh0", "vh0:tq{running}")},
       {"remove", "vh0", "192.168.5.20/24"},
       "not-owner"},
      {"a temporary address the kernel would delete another address with",
       {temporary("192.168.7.1/24", "vh0", "vh0:tq{gone}"),
        {"addr", "add", "192.168.7.2/24", "dev", "vh0"}},
       {"remove", "vh0", "192.168.7.1/24"},
       "takes-others"},
      {"an address someone configured", {}, {"remove", "vh0", "10.5.0.1/24"}, "not-temporary"},
      {"the mark without a lifetime",
       {{"addr", "add", "192.168.7.5/24", "dev", "vh0", "label", "vh0:tq{gone}"}},
       {"remove", "vh0", "192.168.7.5/24"},
       "not-temporary"},
  };
  for (const auto& c : cases) {
    std::vector<Args> undo;
    for (const Args& a : c.prepared) {
      Args filled;
      for (const auto& word : a)
        filled.push_back(Replace(Replace(word, "{running}", running), "{gone}", gone));
      ASSERT_TRUE(testnet::Ip(filled)) << c.what;
      undo.push_back({filled[0], "del", filled[2], "dev", filled[4]});
    }
    const std::string before = State();
    const Reply r = Helper(c.request);
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.out;
    EXPECT_EQ(r.out.rfind(std::string("error: refused ") + c.refusal + ": ", 0), 0u)
        << c.what << ": " << r.out;
    EXPECT_GT(r.out.size(), 30u) << c.what << ": the refusal has words";
    EXPECT_EQ(State(), before) << c.what;
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) testnet::Ip(*it);
  }
}

TEST_F(NetHelperRefusals, WhatTheIpResetDoesIsDone) {
  // A leftover whose owner has ended goes; the address of the caller's own gets its pid.
  const std::string gone = std::to_string(Gone());
  ASSERT_TRUE(testnet::Ip({"addr", "add", "192.168.5.20/24", "dev", "vh0", "label", "vh0:tq" + gone,
                           "valid_lft", "60", "preferred_lft", "60"}));
  Reply r = Helper({"remove", "vh0", "192.168.5.20/24"});
  EXPECT_EQ(r.out, "ok\n");
  r = Helper({"add", "vh0", "192.168.123.101/24", "60"});
  ASSERT_EQ(r.out, "ok\n");
  std::string row;
  testnet::Ip({"-4", "-o", "addr", "show", "to", "192.168.123.101"}, &row);
  EXPECT_NE(row.find("vh0:tq" + std::to_string(getpid())), std::string::npos) << row;
  // The probe left no neighbour row behind.
  std::string neigh;
  testnet::Ip({"-4", "neigh", "show", "to", "192.168.123.101"}, &neigh);
  EXPECT_EQ(neigh, "");
  r = Helper({"remove", "vh0", "192.168.123.101/24"});
  EXPECT_EQ(r.out, "ok\n");
  r = Helper({"flush-arp", "vh0"});
  EXPECT_EQ(r.out, "ok\n");
}

TEST_F(NetHelperProgram, TheDeleteRequestCarriesTheMark) {
  // Between the helper's look and its delete someone may put an address of the same value there:
  // the kernel matches the label in the request and leaves that one alone.
  ASSERT_TRUE(testnet::Ip({"addr", "add", "192.168.5.40/24", "dev", "vh0"}));
  platform::rtnl::Socket nl;
  ASSERT_TRUE(nl.ok()) << nl.openError();
  std::string error;
  EXPECT_FALSE(nl.DeleteAddress(veth_->localIndex(), {192, 168, 5, 40}, 24, "vh0:tq4711", &error));
  EXPECT_NE(error.find("deleting the address"), std::string::npos) << error;
  std::string row;
  testnet::Ip({"-4", "-o", "addr", "show", "to", "192.168.5.40"}, &row);
  EXPECT_NE(row.find("192.168.5.40/24"), std::string::npos);
  EXPECT_TRUE(nl.DeleteAddress(veth_->localIndex(), {192, 168, 5, 40}, 24, "vh0", &error)) << error;
}

TEST_F(NetHelperProgram, ReadsNoLibraryConfigurationTheCallerPointsAt) {
  // A library that reads its configuration directory from the environment would open the FIFO
  // and wait for a writer for ever; its debug switches would print.
  testfs::TempDir dir("nethelper-env");
  ASSERT_FALSE(dir.path().empty());
  ASSERT_EQ(mkfifo((dir.path() / "classid").c_str(), 0666), 0);
  chmod(dir.path().c_str(), 0755);
  const std::vector<std::string> env = {"NLSYSCONFDIR=" + dir.path().string(), "NLCB=debug",
                                        "NLDBG=7", "LANG=C"};
  const auto start = std::chrono::steady_clock::now();
  const Reply r = Helper({"flush-arp", "vh0"}, env);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "ok\n");  // nothing else on either output
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
