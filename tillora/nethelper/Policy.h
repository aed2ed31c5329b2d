// What the network helper lets a request do, decided from what the system holds: only what the
// printer's IP reset needs. Pure: the facts are gathered by the caller.
//
//  - add, remove and flush-arp work on the adapter the program itself chooses (the same rule,
//    hostadapter::ChooseAdapter) and on no other interface;
//  - add takes the adapter's own prefix length, and only while the adapter carries no other
//    temporary address; never an address of this computer, the gateway of a route, a neighbour
//    known as reachable, or the network or broadcast address of its subnet;
//  - remove takes only a temporary address whose owner is the caller or has ended, and refuses
//    where the kernel would delete further addresses with it (a primary address with secondary
//    addresses of its subnet behind it, while promote_secondaries is off);
// each refusal with its kind (HelperRefusal.h) and words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tillora/hostnet/HelperRefusal.h"
#include "tillora/hostnet/HostAdapterLogic.h"
#include "tillora/nethelper/Request.h"

namespace tillora {

namespace nethelper {

struct AddressFact {
  int ifindex = 0;
  std::uint32_t address = 0;  // address value
  int prefixLength = 0;
  std::string label;
  bool secondary = false;
  hostadapter::TemporaryMark mark;  // read against the name of its own link
  bool ownerRunning = false;        // the mark's owner may still be running
};

struct NeighbourFact {
  int ifindex = 0;
  std::uint32_t address = 0;
  unsigned state = 0;  // NUD_* bits
};

struct HostFacts {
  std::vector<hostadapter::LinkRow> links;
  std::vector<AddressFact> addresses;  // of every link
  std::vector<std::uint32_t> gateways;
  std::vector<NeighbourFact> neighbours;
  bool promoteSecondaries = false;  // of the adapter (or of all links)
  long caller = 0;                  // the process that ran the helper
};

struct Verdict {
  hostadapter::Refusal refusal = hostadapter::Refusal::None;
  std::string words;
  bool ok() const { return refusal == hostadapter::Refusal::None; }
};

// The neighbour states in which a host has answered for the address lately.
bool KnownReachable(unsigned state);

Verdict CheckInterface(const HostFacts& facts, const std::string& ifname);
Verdict CheckAdd(const HostFacts& facts, const Request& request);
// On success *label is the label the delete request must carry.
Verdict CheckRemove(const HostFacts& facts, const Request& request, std::string* label);

}  // namespace nethelper

}  // namespace tillora
