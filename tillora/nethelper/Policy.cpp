/*
 * Judges one parsed request against a snapshot of the system's links, addresses, gateways and
 * neighbours, and changes nothing itself. CheckAdd and CheckRemove both start with CheckInterface,
 * then run their own tests in a fixed order. The first test that fails returns its verdict, so the
 * order decides which refusal the user reads. A default Verdict means permission. The answer is
 * only as fresh as the facts, which the caller gathers just before.
 */
#include "tillora/nethelper/Policy.h"

namespace tillora {

namespace nethelper {
namespace {

using hostadapter::FormatDotted;
using hostadapter::Refusal;

// NUD_* of <linux/neighbour.h>.
constexpr unsigned kNudReachable = 0x02;
constexpr unsigned kNudStale = 0x04;
constexpr unsigned kNudDelay = 0x08;
constexpr unsigned kNudProbe = 0x10;
constexpr unsigned kNudPermanent = 0x80;

Verdict Refuse(Refusal refusal, std::string words) {
  return {refusal, std::move(words)};
}

std::uint32_t ValueOf(const std::array<std::uint8_t, 4>& b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         std::uint32_t{b[3]};
}

std::optional<hostadapter::LinkRow> Adapter(const HostFacts& facts) {
  return hostadapter::ChooseAdapter(facts.links);
}

// The adapter's own address: its first that is not a temporary one.
std::optional<hostadapter::AddressRow> OwnAddress(const HostFacts& facts, int ifindex) {
  for (const AddressFact& a : facts.addresses) {
    if (a.ifindex == ifindex && !a.mark.marked) {
      return hostadapter::AddressRow{a.address, a.prefixLength, false};
    }
  }
  return std::nullopt;
}

}  // namespace

bool KnownReachable(unsigned state) {
  // One matching bit is enough. A row that is still incomplete (0x01) or has failed (0x20) does
  // not count, since no host stands behind it.
  return (state & (kNudReachable | kNudStale | kNudDelay | kNudProbe | kNudPermanent)) != 0;
}

// An ok verdict also proves that Adapter(facts) holds a value. CheckAdd and CheckRemove rely on
// that when they dereference it without a test of their own, so this call has to stay first in
// both.
Verdict CheckInterface(const HostFacts& facts, const std::string& ifname) {
  const auto adapter = Adapter(facts);
  if (!adapter) {
    return Refuse(Refusal::NotAdapter, "the computer has no adapter Tillora works on, so " +
                                           ifname + " may not be changed");
  }
  if (adapter->name != ifname) {
    return Refuse(Refusal::NotAdapter,
                  ifname + " is not the adapter Tillora works on (" + adapter->name + ")");
  }
  return {};
}

Verdict CheckAdd(const HostFacts& facts, const Request& request) {
  if (Verdict v = CheckInterface(facts, request.ifname); !v.ok()) return v;
  const int ifindex = Adapter(facts)->index;
  const std::uint32_t address = ValueOf(request.address);
  const std::string shown = FormatDotted(address);

  // OwnAddress is empty when the adapter carries no unmarked address; TemporaryPrefixLength still
  // yields the one length accepted here.
  const int prefix = hostadapter::TemporaryPrefixLength(OwnAddress(facts, ifindex));
  if (request.prefixLength != prefix) {
    return Refuse(Refusal::WrongPrefix, "a temporary address on " + request.ifname +
                                            " takes the adapter's own prefix length /" +
                                            std::to_string(prefix) + ", not /" +
                                            std::to_string(request.prefixLength));
  }
  const std::uint32_t host = ~hostadapter::MaskFromPrefix(prefix);
  if ((address & host) == 0 || (address & host) == host) {
    return Refuse(Refusal::NetworkOrBroadcast,
                  shown + " is the " + ((address & host) == 0 ? "network" : "broadcast") +
                      " address of its /" + std::to_string(prefix) + " subnet");
  }
  // Addresses of every link count, marked ones included. Asking again for the temporary address
  // already in place is therefore refused here, not by the one-at-a-time test below.
  for (const AddressFact& a : facts.addresses) {
    if (a.address == address) {
      return Refuse(Refusal::OwnAddress, shown + " is already an address of this computer");
    }
  }
  for (std::uint32_t g : facts.gateways) {
    if (g == address) {
      return Refuse(Refusal::Gateway, shown + " is the gateway of a route of this computer");
    }
  }
  // The interface of the row is not compared, so a host known through another link also blocks the
  // address.
  for (const NeighbourFact& n : facts.neighbours) {
    if (n.address == address && KnownReachable(n.state)) {
      return Refuse(Refusal::KnownNeighbour,
                    shown + " belongs to a host this computer knows as reachable");
    }
  }
  for (const AddressFact& a : facts.addresses) {
    if (a.ifindex == ifindex && a.mark.marked) {
      return Refuse(Refusal::OneAtATime,
                    request.ifname + " already carries the temporary address " +
                        FormatDotted(a.address) + "; only one may exist at a time");
    }
  }
  return {};
}

Verdict CheckRemove(const HostFacts& facts, const Request& request, std::string* label) {
  if (Verdict v = CheckInterface(facts, request.ifname); !v.ok()) return v;
  const int ifindex = Adapter(facts)->index;
  const std::uint32_t address = ValueOf(request.address);
  const std::string shown = FormatDotted(address) + "/" + std::to_string(request.prefixLength);
  const AddressFact* found = nullptr;
  // Address, prefix length and interface must all match. The pointer refers into facts.addresses
  // and is compared by identity further down.
  for (const AddressFact& a : facts.addresses) {
    if (a.ifindex == ifindex && a.address == address && a.prefixLength == request.prefixLength) {
      found = &a;
    }
  }
  if (!found)
    return Refuse(Refusal::NotTemporary, shown + " is not an address of " + request.ifname);
  if (!found->mark.marked) {
    return Refuse(Refusal::NotTemporary, shown + " on " + request.ifname +
                                             " is not a temporary address (it lacks the mark "
                                             "and a lifetime)");
  }
  // An owner of 0 skips this test, and so does an owner that has ended, which lets a later process
  // clear a leftover address.
  if (found->mark.owner != 0 && found->ownerRunning && found->mark.owner != facts.caller) {
    return Refuse(Refusal::NotOwner, shown + " belongs to process " +
                                         std::to_string(found->mark.owner) +
                                         ", which is still running");
  }
  if (!found->secondary && !facts.promoteSecondaries) {
    const std::uint32_t mask = hostadapter::MaskFromPrefix(found->prefixLength);
    for (const AddressFact& a : facts.addresses) {
      if (&a == found || a.ifindex != ifindex || !a.secondary) continue;
      if (a.prefixLength != found->prefixLength || (a.address & mask) != (address & mask)) continue;
      return Refuse(Refusal::TakesOthers,
                    "removing " + shown + " would make the kernel remove " +
                        FormatDotted(a.address) +
                        " with it (the same subnet, added later, and promote_secondaries is "
                        "off); it stays until its lifetime ends");
    }
  }
  *label = found->label;
  return {};
}

}  // namespace nethelper

}  // namespace tillora
