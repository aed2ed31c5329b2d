// What the network procedures use of the computer's network side. CHostAdapter is the real one;
// tests put a recording stand-in in its place. Addresses have the first dotted field in the most
// significant byte and stay values until the system call.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tillora/hostnet/HelperRefusal.h"

namespace tillora {

class ConfigHost {
 public:
  virtual ~ConfigHost() = default;
  // The computer's own address (0 without an adapter). Always true.
  virtual bool GetAddress(std::uint32_t& address) = 0;
  // Whether the address lies in the adapter's subnet (true without an adapter).
  virtual bool IsInSubnet(std::uint32_t address) = 0;
  virtual bool SameSubnet(std::uint32_t x, std::uint32_t y) const = 0;
  // Gives the adapter a temporary address beside its own, or, given its own address, removes
  // the temporary one; true when the kernel took the change.
  virtual bool SetAddressValue(std::uint32_t address) = 0;
  virtual bool FindArpEntry(std::uint32_t address, std::int32_t& ifindex) const = 0;
  virtual bool FlushInterfaceArp(std::int32_t ifindex) const = 0;
  virtual bool FlushArpFor(std::uint32_t address) const = 0;
  // The neighbour rows of the computer's own address.
  virtual bool FlushOwnArp() = 0;
  virtual bool ArpEntryMatches(std::uint32_t address,
                               const std::array<std::uint8_t, 4>& id) const = 0;
  // Whether address and ARP changes are allowed to this program (CAP_NET_ADMIN, or the helper).
  virtual bool MayChangeNetwork() const = 0;
  // Whether the address, given to the adapter, would be the broadcast address of its subnet.
  virtual bool IsSubnetBroadcast(std::uint32_t address) const = 0;
  // The system's words for the last failure; empty when the last call succeeded.
  virtual const std::string& lastError() const = 0;
  // Why the network helper refused the last address change or flush; None when it did not.
  virtual hostadapter::Refusal lastRefusal() const { return hostadapter::Refusal::None; }
};

}  // namespace tillora
