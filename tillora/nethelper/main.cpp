// tillora-net-helper: the one program that holds CAP_NET_ADMIN. It does one checked request given
// as arguments and answers on standard output with "ok" or "error: " and the reason in words
// (the kernel's own words where the kernel refused). Exit status 0 for ok, 1 for a refused or
// failed request. It links no GUI toolkit and reads no environment variable: nothing but its
// arguments decides what it does.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/netlink.h"
#include "tillora/nethelper/Request.h"

namespace tillora {
namespace {

int Answer(bool ok, const std::string& why) {
  if (ok) {
    std::puts("ok");
    return 0;
  }
  std::printf("error: %s\n", why.c_str());
  return 1;
}

int Run(const nethelper::Request& r) {
  // The fixed system path: no variable may point the helper at another tree.
  platform::Netlink nl("/sys/class/net");
  if (!nl.ok()) return Answer(false, nl.openError());
  std::string error;
  std::vector<platform::NetLinkInfo> links;
  if (!nl.ListLinks(&links, &error)) return Answer(false, error);
  nethelper::LinkFacts facts;
  int ifindex = 0;
  for (const auto& l : links) {
    if (l.name != r.ifname) continue;
    facts = {true, l.arpType, l.loopback, l.wireless};
    ifindex = l.index;
  }
  if (auto why = nethelper::CheckLink(r.ifname, facts); !why.empty()) return Answer(false, why);

  switch (r.verb) {
    case nethelper::Verb::Add: {
      platform::NetAddressOptions options;
      options.label = nethelper::MarkLabel(r.ifname);
      options.lifetimeSeconds = r.lifetimeSeconds;
      const auto result = nl.AddIpv4Address(ifindex, r.address, r.prefixLength, options, &error);
      return Answer(result == platform::Netlink::AddResult::Added, error);
    }
    case nethelper::Verb::Remove: {
      // Only what carries the mark of a temporary address: never an address someone configured.
      std::vector<platform::NetAddressInfo> present;
      if (!nl.ListIpv4Addresses(ifindex, &present, &error)) return Answer(false, error);
      const std::string shown = std::to_string(r.address[0]) + "." + std::to_string(r.address[1]) +
                                "." + std::to_string(r.address[2]) + "." +
                                std::to_string(r.address[3]) + "/" + std::to_string(r.prefixLength);
      for (const auto& a : present) {
        if (a.address != r.address || a.prefixLength != r.prefixLength) continue;
        if (a.label != nethelper::MarkLabel(r.ifname) || !a.finiteLifetime) {
          return Answer(false, shown + " on " + r.ifname +
                                   " is not a temporary address (it lacks the mark " +
                                   nethelper::MarkLabel(r.ifname) + " and a lifetime)");
        }
        return Answer(nl.DeleteIpv4Address(ifindex, r.address, r.prefixLength, &error), error);
      }
      return Answer(false, shown + " is not an address of " + r.ifname);
    }
    case nethelper::Verb::FlushArp:
      return Answer(nl.FlushIpv4Neighbours(ifindex, &error), error);
  }
  return Answer(false, "unknown request");
}

}  // namespace
}  // namespace tillora

int main(int argc, char** argv) {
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
