// tillora-net-helper: the one program that holds CAP_NET_ADMIN. It does one checked request given
// as arguments and answers on standard output with "ok" or "error: " and the reason in words
// (the kernel's own words where the kernel refused; "refused KIND: " first where the request is
// not one the IP reset makes, in which case nothing was changed). Exit status 0 for ok, 1 for a
// refused or failed request.
//
// It links no GUI toolkit and no netlink library, and reads no environment variable: it speaks
// rtnetlink itself, so no library configuration file or variable is read before or after main,
// and the environment is emptied first thing. Nothing but its arguments and the system's own
// state decides what it does.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/net_sysfs.h"
#include "platform/process_start.h"
#include "platform/rtnetlink.h"
#include "tillora/hostnet/HelperRefusal.h"
#include "tillora/hostnet/HostAdapterLogic.h"
#include "tillora/nethelper/Policy.h"
#include "tillora/nethelper/Request.h"

namespace tillora {
namespace {

// The fixed system paths: no variable may point the helper at another tree.
constexpr const char* kSysClassNet = "/sys/class/net";
constexpr const char* kIpv4Conf = "/proc/sys/net/ipv4/conf/";

// How long the helper listens for another host answering for an address before it adds it. A
// host on the same cable answers within milliseconds; the procedure waits after every address
// change anyway.
constexpr auto kProbeWait = std::chrono::milliseconds(200);
constexpr auto kProbeStep = std::chrono::milliseconds(10);

constexpr unsigned kIffUp = 0x1;
constexpr unsigned kIffLoopback = 0x8;
constexpr unsigned kNudPermanent = 0x80;
constexpr unsigned kNudNoArp = 0x40;

int Answer(bool ok, const std::string& why) {
  if (ok) {
    std::puts("ok");
    return 0;
  }
  std::printf("error: %s\n", why.c_str());
  return 1;
}

int Refused(const nethelper::Verdict& v) {
  return Answer(false, hostadapter::RefusalAnswer(v.refusal, v.words));
}

std::uint32_t ValueOf(const platform::rtnl::Ipv4& b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         std::uint32_t{b[3]};
}

bool SysctlOn(const std::string& path) {
  std::ifstream in(path);
  int value = 0;
  return in >> value && value != 0;
}

std::string Hardware(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  char part[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(part, sizeof part, "%s%02x", out.empty() ? "" : ":", b);
    out += part;
  }
  return out;
}

bool Gather(platform::rtnl::Socket& nl, nethelper::HostFacts* facts,
            std::vector<platform::rtnl::Link>* links, std::string* error) {
  if (!nl.ListLinks(links, error)) return false;
  for (const auto& l : *links) {
    facts->links.push_back({l.index, l.name, l.arpType, (l.flags & kIffLoopback) != 0,
                            platform::NetLinkIsWireless(kSysClassNet, l.name),
                            (l.flags & kIffUp) != 0, l.kind,
                            platform::NetLinkHasDevice(kSysClassNet, l.name)});
  }
  std::vector<platform::rtnl::Address> addresses;
  if (!nl.ListAddresses(&addresses, error)) return false;
  const std::uint64_t suspended = platform::SuspendedHundredths();
  for (const auto& a : addresses) {
    std::string linkName;
    for (const auto& l : *links) {
      if (l.index == a.ifindex) linkName = l.name;
    }
    nethelper::AddressFact f;
    f.ifindex = a.ifindex;
    f.address = ValueOf(a.address);
    f.prefixLength = a.prefixLength;
    f.label = a.label;
    f.secondary = a.secondary;
    f.mark = hostadapter::ReadTemporaryMark(a.label, a.validLifetime != 0xFFFFFFFFu, linkName);
    f.ownerRunning = f.mark.owner != 0 &&
                     hostadapter::OwnerMayBeRunning(platform::ProcessStartHundredths(f.mark.owner),
                                                    suspended, a.createdHundredths);
    facts->addresses.push_back(std::move(f));
  }
  std::vector<platform::rtnl::Ipv4> gateways;
  if (!nl.ListGateways(&gateways, error)) return false;
  for (const auto& g : gateways) facts->gateways.push_back(ValueOf(g));
  std::vector<platform::rtnl::Neighbour> neighbours;
  if (!nl.ListNeighbours(&neighbours, error)) return false;
  for (const auto& n : neighbours) {
    facts->neighbours.push_back({n.ifindex, ValueOf(n.address), n.state});
  }
  facts->caller = static_cast<long>(getppid());
  return true;
}

// Asks the cable who holds the address (the kernel's ARP request) and listens for an answer;
// the row made for the question goes again. True, with the answering hardware address, when a
// host answered.
bool SomeoneAnswers(platform::rtnl::Socket& nl, int ifindex, const platform::rtnl::Ipv4& address,
                    bool rowExisted, std::string* who, std::string* error) {
  if (!nl.ResolveNeighbour(ifindex, address, error)) return false;
  bool answered = false;
  const auto until = std::chrono::steady_clock::now() + kProbeWait;
  while (!answered && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(kProbeStep);
    std::vector<platform::rtnl::Neighbour> rows;
    if (!nl.ListNeighbours(&rows, nullptr)) continue;
    for (const auto& r : rows) {
      if (r.ifindex != ifindex || r.address != address || r.lladdr.empty()) continue;
      if (nethelper::KnownReachable(r.state)) {
        answered = true;
        *who = Hardware(r.lladdr);
      }
    }
  }
  if (!rowExisted) nl.DeleteNeighbour(ifindex, address, nullptr);
  return answered;
}

int Run(const nethelper::Request& r) {
  platform::rtnl::Socket nl;
  if (!nl.ok()) return Answer(false, nl.openError());
  std::string error;
  nethelper::HostFacts facts;
  std::vector<platform::rtnl::Link> links;
  if (!Gather(nl, &facts, &links, &error)) return Answer(false, error);

  nethelper::LinkFacts named;
  int ifindex = 0;
  for (const auto& l : facts.links) {
    if (l.name != r.ifname) continue;
    named = {true, l.linkType, l.loopback, l.wireless};
    ifindex = l.index;
  }
  if (auto why = nethelper::CheckLink(r.ifname, named); !why.empty()) return Answer(false, why);
  if (auto v = nethelper::CheckInterface(facts, r.ifname); !v.ok()) return Refused(v);
  facts.promoteSecondaries = SysctlOn(std::string(kIpv4Conf) + "all/promote_secondaries") ||
                             SysctlOn(std::string(kIpv4Conf) + r.ifname + "/promote_secondaries");

  switch (r.verb) {
    case nethelper::Verb::Add: {
      if (auto v = nethelper::CheckAdd(facts, r); !v.ok()) return Refused(v);
      bool rowExisted = false;
      for (const auto& n : facts.neighbours) {
        if (n.ifindex == ifindex && n.address == ValueOf(r.address)) rowExisted = true;
      }
      std::string who;
      if (SomeoneAnswers(nl, ifindex, r.address, rowExisted, &who, &error)) {
        return Refused(
            {hostadapter::Refusal::Answered, hostadapter::FormatDotted(ValueOf(r.address)) +
                                                 " is in use: the host with hardware address " +
                                                 who + " answered for it"});
      }
      if (!error.empty()) return Answer(false, error);
      const std::string label = hostadapter::TemporaryLabel(r.ifname, facts.caller);
      return Answer(
          nl.AddAddress(ifindex, r.address, r.prefixLength, label, r.lifetimeSeconds, &error),
          error);
    }
    case nethelper::Verb::Remove: {
      std::string label;
      if (auto v = nethelper::CheckRemove(facts, r, &label); !v.ok()) return Refused(v);
      // The label is part of the request: the kernel deletes no address of the same value that
      // someone else configured in the meantime.
      return Answer(nl.DeleteAddress(ifindex, r.address, r.prefixLength, label, &error), error);
    }
    case nethelper::Verb::FlushArp: {
      std::vector<platform::rtnl::Neighbour> rows;
      if (!nl.ListNeighbours(&rows, &error)) return Answer(false, error);
      for (const auto& n : rows) {
        // Permanent rows are configuration, no-ARP rows belong to the link itself.
        if (n.ifindex != ifindex || (n.state & (kNudPermanent | kNudNoArp)) != 0) continue;
        std::string why;
        // A row that expired between the dump and the delete is gone all the same.
        if (!nl.DeleteNeighbour(ifindex, n.address, &why) &&
            why.find("No such file") == std::string::npos) {
          return Answer(false, why);
        }
      }
      return Answer(true, {});
    }
  }
  return Answer(false, "unknown request");
}

}  // namespace
}  // namespace tillora

int main(int argc, char** argv) {
  // Nothing of the caller's environment may steer a program that holds the right.
  clearenv();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const tillora::nethelper::Parsed parsed = tillora::nethelper::ParseRequest(args);
  if (!parsed.request) {
    std::printf("error: %s\n", parsed.error.c_str());
    std::fflush(stdout);  // the answer first, then the reminder
    std::fputs(
        "usage: tillora-net-helper add IFNAME A.B.C.D/PREFIX LIFETIME\n"
        "       tillora-net-helper remove IFNAME A.B.C.D/PREFIX\n"
        "       tillora-net-helper flush-arp IFNAME\n",
        stderr);
    return 2;
  }
  return tillora::Run(*parsed.request);
}
