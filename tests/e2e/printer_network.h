// The network of the end-to-end tests: the printer in a named namespace of its own, joined to the
// test's private namespace by a veth cable (vh0 here with 10.1.2.30/24, vp0 there with
// 10.1.2.1/24), its loopback up, and this side's default route through the printer's end.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/net_topology.h"
#include "tests/support/sim_process.h"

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

// The configuration requests the printer acted on or ignored, in order ("set-address 10.1.2.41",
// "ignored model").
inline std::vector<std::string> ConfigRequests(const testsim::SimProcess& sim) {
  std::vector<std::string> out;
  for (const testsim::SimEvent& l : sim.Events()) {
    if (l.kind == "config") out.push_back(l.Get("cmd") + " " + l.Get("value"));
    if (l.kind == "ignored") out.push_back("ignored " + l.Get("reason"));
  }
  return out;
}

// The addresses the printer's end of the cable carries now, as "ip -o addr" lists them.
inline std::string PrinterAddresses(const testnet::NamedNetns& ns) {
  std::string out;
  ns.Ip({"-4", "-o", "addr", "show", "dev", "vp0"}, &out);
  return out;
}

}  // namespace e2etest
