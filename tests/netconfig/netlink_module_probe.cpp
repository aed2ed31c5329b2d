// Uses platform::Netlink the way a program does, from wherever this file is copied to, and
// prints what each call gave: one line "name|1|" or "name|0|words" per call, after "ok|1|" or
// "ok|0|openError". Run it only inside a private network namespace: it adds and removes
// 198.51.100.7/24 on the loopback link and flushes its neighbours.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/netlink.h"

namespace {

void Line(const char* name, bool ok, const std::string& error) {
  std::printf("%s|%d|%s\n", name, ok ? 1 : 0, ok ? "" : error.c_str());
}

}  // namespace

int main() {
  platform::Netlink nl;
  Line("ok", nl.ok(), nl.openError());
  const int lo = 1;  // the loopback link is always the first
  const platform::Ipv4Bytes address{198, 51, 100, 7};
  std::string error;
  std::vector<platform::NetLinkInfo> links;
  Line("links", nl.ListLinks(&links, &error) && !links.empty(), error);
  std::vector<platform::NetAddressInfo> addresses;
  Line("addresses", nl.ListIpv4Addresses(lo, &addresses, &error), error);
  platform::NetAddressOptions options;
  options.label = "lo:probe";
  Line("add",
       nl.AddIpv4Address(lo, address, 24, options, &error) == platform::Netlink::AddResult::Added,
       error);
  Line("add-plain",
       nl.AddIpv4Address(lo, {198, 51, 100, 8}, 24, &error) == platform::Netlink::AddResult::Added,
       error);
  // The second address of the subnet first: deleting the first one takes it along.
  Line("delete-plain", nl.DeleteIpv4Address(lo, {198, 51, 100, 8}, 24, &error), error);
  Line("delete", nl.DeleteIpv4Address(lo, address, 24, options.label, &error), error);
  std::vector<platform::NetNeighbourInfo> rows;
  Line("neighbours", nl.ListIpv4Neighbours(&rows, &error), error);
  Line("flush", nl.FlushIpv4Neighbours(lo, &error), error);
  return 0;
}
