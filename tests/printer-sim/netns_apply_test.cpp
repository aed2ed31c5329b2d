// Inside a namespace of its own the virtual printer really takes the address and the hardware
// address it is told to, as a printer does after a setup command.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <thread>

#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tests/support/sim_client.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait.h"

namespace testsim {
namespace {

using std::chrono::milliseconds;

const std::string kGuard = "TQ-NETCFG-GUARD1";

// A named namespace holding one end of a veth pair; the other end stays in the test's own
// private namespace. Removed again (with the pair) when the test ends.
struct PrinterNamespace {
  testnet::NamedNetns ns{"psim"};
  std::string host_if = "ph" + std::to_string(getpid() % 100000);
  testnet::VethPair veth{host_if, ns, "vp"};
  // The computer's end 10.77.0.1, the printer's end "vp" at 10.77.0.100.
  bool ok = ns.ok() && veth.ok() && veth.AddLocalAddress("10.77.0.1/24") &&
            ns.Ip({"link", "set", "lo", "up"}) && veth.AddPeerAddress("10.77.0.100/24") &&
            veth.Up();

  std::string Show(const std::vector<std::string>& what) const {
    std::string out;
    ns.Ip(what, &out);
    return out;
  }
};

std::string Mac(const std::string& ip_link_output) {
  std::smatch m;
  std::regex re("link/ether ([0-9a-f:]{17})");
  return std::regex_search(ip_link_output, m, re) ? m[1].str() : "";
}

Bytes Preamble() {
  Bytes b = {0x1F, 0x1B, 0x1F, 0x03, 0x04, 0x05, 0x06, 0x10};
  b.insert(b.end(), kGuard.begin(), kGuard.end());
  return b;
}

platform::UniqueFd ConnectWithin(const std::string& addr, milliseconds limit) {
  platform::UniqueFd fd;
  testwait::WaitUntil([&] { return (fd = ConnectTcp(addr, 9100)).valid(); }, limit,
                      milliseconds(20));
  return fd;
}

TEST(NetnsApply, AddressAndHardwareAddressReallyChange) {
  NETNS_OR_SKIP();
  PrinterNamespace ns;
  if (!ns.ok) {
    const std::string why = ns.ns.error() + ns.veth.error();
    if (testnet::RequireNetns()) FAIL() << "cannot build the printer's namespace with ip: " << why;
    GTEST_SKIP() << "cannot build the printer's namespace with ip: " << why;
  }
  SimProcess sim({"--model", "RIR80 Evudeva", "--netns-apply", "vp", "--reboot-ms", "200"},
                 {"ip", "netns", "exec", ns.ns.name()});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  const std::string old_mac = Mac(ns.Show({"link", "show", "vp"}));
  ASSERT_FALSE(old_mac.empty());

  // The ID: the last four bytes change, the first two stay.
  {
    auto c = ConnectWithin("10.77.0.100", milliseconds(2000));
    ASSERT_TRUE(c.valid());
    SendAll(c.get(), Preamble());
    SendAll(c.get(),
            {0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x44, 0x00, 0xCA, 0x0A, 0x00, 0xFF, 0x07});
    auto applied = sim.WaitFor([](const SimEvent& l) { return l.kind == "apply"; });
    ASSERT_TRUE(applied) << sim.Events().back().raw;
    EXPECT_EQ(applied->Get("new"), old_mac.substr(0, 6) + "0a:00:ff:07");
  }
  EXPECT_EQ(Mac(ns.Show({"link", "show", "vp"})), old_mac.substr(0, 6) + "0a:00:ff:07");
  // The computer's side learns the new hardware address afresh.
  testnet::RunProgram({"ip", "neigh", "flush", "dev", ns.host_if});
  ASSERT_TRUE(ConnectWithin("10.77.0.100", milliseconds(2000)).valid());
  std::string neigh;
  testnet::RunProgram({"ip", "neigh", "show", "10.77.0.100"}, &neigh);
  EXPECT_NE(neigh.find(old_mac.substr(0, 6) + "0a:00:ff:07"), std::string::npos) << neigh;

  // The address: the printer drops its connections, pauses, and answers at the new address.
  auto c = ConnectWithin("10.77.0.100", milliseconds(2000));
  ASSERT_TRUE(c.valid());
  SendAll(c.get(), Preamble());
  SendAll(c.get(), {0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x50, 10, 77, 0, 55});
  EXPECT_TRUE(RecvFor(c.get(), 1, milliseconds(2000)).empty());  // closed by the printer
  ASSERT_TRUE(sim.WaitFor([](const SimEvent& l) { return l.kind == "reboot"; }));
  auto applied = sim.WaitFor(
      [](const SimEvent& l) { return l.kind == "apply" && l.Get("what") == "address"; });
  ASSERT_TRUE(applied) << sim.Events().back().raw;
  EXPECT_EQ(applied->Get("old"), "10.77.0.100/24");
  EXPECT_EQ(applied->Get("new"), "10.77.0.55/24");
  std::string addrs = ns.Show({"-4", "addr", "show", "dev", "vp"});
  EXPECT_NE(addrs.find("inet 10.77.0.55/24"), std::string::npos) << addrs;
  EXPECT_EQ(addrs.find("10.77.0.100"), std::string::npos) << addrs;

  auto fresh = ConnectWithin("10.77.0.55", milliseconds(2000));
  ASSERT_TRUE(fresh.valid());
  SendAll(fresh.get(), {0xD6, 0xD8, 0xC9, 0xE8, 0x49, 0x50, 0xB3, 0xC9, 0xB9, 0xA6,
                        0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x21});
  auto confirm = sim.WaitFor([](const SimEvent& l) { return l.kind == "confirm"; });
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->Get("text"), "重设IP成功.........!");
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(NetnsApply, RefusedOutsideANamespaceOfItsOwn) {
  // Started from this process in this process's namespace: not a namespace of its own. (Where
  // process 1 is visible and lives elsewhere, this process is itself in a private namespace.)
  struct stat self {
  }, init{};
  ASSERT_EQ(stat("/proc/self/ns/net", &self), 0);
  if (stat("/proc/1/ns/net", &init) == 0 &&
      (self.st_ino != init.st_ino || self.st_dev != init.st_dev)) {
    GTEST_SKIP() << "this test process does not share process 1's network namespace";
  }
  // --refuse: even if the check were missing, no port would be opened here.
  RunResult r = RunSim({"--refuse", "--netns-apply", "lo"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("outside a network namespace of its own"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace testsim
