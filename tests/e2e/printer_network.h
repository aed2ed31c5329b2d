// The network of the end-to-end tests: the printer in a named namespace of its own, joined to the
// test's private namespace by a veth cable (vh0 here with 10.1.2.30/24, vp0 there with
// 10.1.2.1/24), its loopback up, and this side's default route through the printer's end.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "tests/support/net_topology.h"

namespace e2etest {

// Makes the namespace (named after base) and the cable; "" when all of it was made, else what
// failed.
inline std::string MakePrinterNetwork(const std::string& base,
                                      std::unique_ptr<testnet::NamedNetns>& ns,
                                      std::unique_ptr<testnet::VethPair>& cable) {
  ns = std::make_unique<testnet::NamedNetns>(base);
  if (!ns->ok()) return ns->error();
  cable = std::make_unique<testnet::VethPair>("vh0", *ns, "vp0");
  if (!cable->ok() || !cable->AddLocalAddress("10.1.2.30/24") ||
      !cable->AddPeerAddress("10.1.2.1/24") || !cable->Up())
    return cable->error();
  if (!ns->Ip({"link", "set", "lo", "up"})) return "loopback of " + ns->name() + " not up";
  std::string out;
  if (!testnet::Ip({"route", "add", "default", "via", "10.1.2.1"}, &out))
    return "no default route: " + out;
  return "";
}

// Everything of the computer's IPv4 configuration an address change could touch. Lifetimes count
// down, so they are left out: addresses, labels and routes are compared.
inline std::string ComputerState() {
  std::istringstream lines(testnet::IpOut({"-4", "-o", "addr", "show"}));
  std::string addresses;
  for (std::string line; std::getline(lines, line);) {
    addresses += line.substr(0, line.find('\\')) + "\n";  // the lifetimes follow the backslash
  }
  return addresses + "--\n" + testnet::IpOut({"-4", "route", "show", "table", "all"});
}

}  // namespace e2etest
