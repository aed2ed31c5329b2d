// The computer's first Ethernet adapter: its IPv4 address and mask, a temporary second address,
// and the kernel's IPv4 neighbour (ARP) table.
//
// The adapter is the one hostadapter::ChooseAdapter takes: a wired Ethernet card before any
// virtual link (the network helper applies the same rule). Its address is the first IPv4 address
// the kernel lists for it that this object did not add itself, so a temporary address never shows
// as the computer's own.
//
// Address changes are additive: giving the adapter another address adds it beside the adapter's
// own, with the own prefix length (the kernel adds the prefix route with it, so hosts of that
// subnet are reachable). At most one such address exists at a time: a second one replaces the
// first. Giving the adapter its own address back removes every address this object added. The
// adapter's own addresses and routes are never touched, and the destructor removes whatever
// temporary address is still there.
//
// A temporary address carries the label IFNAME:tqPID (PID: the process that added it) and a
// finite lifetime, so that the kernel removes it by itself when the program is killed before
// giving it back, and the next construction recognises and removes one left over from a run
// that has ended; the address of another process that is still running stays. An address
// without the mark is never removed. The process-wide record in HostAdapterGiveBack.h lets a signal
// thread give the addresses back when the program is told to end.
//
// Address values have the first dotted field in the most significant byte.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/netlink.h"
#include "tillora/hostnet/ConfigHost.h"
#include "tillora/hostnet/HelperRefusal.h"
#include "tillora/hostnet/HostAdapterLogic.h"

namespace platform {
class Netlink;
class NetHelperClient;
}  // namespace platform

namespace tillora {

// Seconds a temporary address lives unless given back; a shorter value makes tests of a killed
// program quick. Taken between 10 and 3600; unset or anything else gives 60.
inline constexpr const char* kTemporaryLifetimeVariable = "TILLORA_TEMP_ADDRESS_LIFETIME";
// Where the network helper lies when not at its installed place (a build tree); set but empty:
// no helper.
inline constexpr const char* kNetHelperVariable = "TILLORA_NET_HELPER";

class CHostAdapter final : public ConfigHost {
 public:
  CHostAdapter();
  // sysClassNet: where to look for a link's wireless side ("/sys/class/net" by default).
  explicit CHostAdapter(const std::string& sysClassNet);
  ~CHostAdapter() override;
  CHostAdapter(const CHostAdapter&) = delete;
  CHostAdapter& operator=(const CHostAdapter&) = delete;

  // Reads the adapter again; when none is found the snapshot stays as it was. Always true.
  bool Refresh();

  // Refresh, then the snapshot's address (0 without an adapter). Always true.
  bool GetAddress(std::uint32_t& address) override;
  bool GetAddressBytes(std::array<std::uint8_t, 4>& bytes);
  // Refresh, then whether the value lies in the adapter's subnet (true without an adapter).
  bool IsInSubnet(std::uint32_t address) override;
  // Both in one subnet under the last read mask; no refresh.
  bool SameSubnet(std::uint32_t x, std::uint32_t y) const override;

  // Gives the adapter the address (see above); true when the kernel took the change. False,
  // with nothing changed, without an adapter or rtnetlink socket, or for a text that is no
  // usable host address.
  bool SetAddressText(const std::string& dotted);
  bool SetAddressValue(std::uint32_t address) override;

  // The interface of the first neighbour row for the address, in the kernel's order. Rows still
  // being resolved count: they are rows a flush removes.
  bool FindArpEntry(std::uint32_t address, std::int32_t& ifindex) const override;
  // Deletes the learned IPv4 neighbours of the interface; true when the kernel did.
  bool FlushInterfaceArp(std::int32_t ifindex) const override;
  // FindArpEntry, then FlushInterfaceArp of that row's interface; true when both succeeded.
  bool FlushArpFor(std::uint32_t address) const override;
  // GetAddress, then FlushArpFor of it.
  bool FlushOwnArp() override;
  // True when some row for the address has a hardware address whose bytes 3 to 6 are id.
  bool ArpEntryMatches(std::uint32_t address, const std::array<std::uint8_t, 4>& id) const override;

  // The snapshot, as last read.
  const std::string& address() const { return m_address; }
  const std::string& mask() const { return m_mask; }
  const std::string& adapterName() const { return m_adapterName; }
  // The addresses this object has added and not yet removed.
  std::vector<std::uint32_t> temporaryAddresses() const;
  // Whether the address, given to the adapter with the prefix a temporary address gets, would be
  // the broadcast address of its subnet.
  bool IsSubnetBroadcast(std::uint32_t address) const override;
  // Whether addresses and neighbour rows can be changed: this thread holds CAP_NET_ADMIN, or
  // the network helper (which holds it) may be run by this user. Without the right every change
  // goes through the helper; reading never needs it.
  bool MayChangeNetwork() const override;
  // The network helper's path: the variable above when set, else the installed helper, else the
  // one of the build tree.
  static std::string NetHelperPath();
  // The lifetime given to temporary addresses, in seconds.
  static unsigned TemporaryLifetimeSeconds();
  // Words for the last failure of a system call; empty when the last one succeeded.
  const std::string& lastError() const override { return m_lastError; }
  // Why the network helper refused the last address change or flush (None: it did not).
  hostadapter::Refusal lastRefusal() const override { return m_lastRefusal; }

 private:
  bool GiveAddress(std::uint32_t address);
  bool RemoveTemporaryAddresses();
  void RemoveLeftovers();
  // Directly with the right, else through the helper.
  bool UseHelper() const;
  platform::Netlink::AddResult AddTemporary(std::uint32_t address, int prefixLength,
                                            std::string* error);
  bool DeleteTemporary(std::int32_t ifindex, const std::string& ifname, std::uint32_t address,
                       int prefixLength, const std::string& label, std::string* error) const;
  // One request to the helper; a refusal is kept in m_lastRefusal and *error gets its words.
  bool RunHelper(const std::vector<std::string>& args, std::string* error) const;
  int TemporaryPrefix() const;
  bool ReadArpTable(std::vector<hostadapter::ArpRow>* rows) const;

  std::unique_ptr<platform::Netlink> m_nl;  // none when the socket could not be opened
  std::unique_ptr<platform::NetHelperClient> m_helper;
  std::string m_address;
  std::string m_mask;
  std::string m_adapterName;
  std::int32_t m_ifindex = 0;
  int m_prefixLength = 0;
  std::string m_ownAtStart;  // m_address as the constructor read it
  struct AddedAddress {
    std::uint32_t address;
    int prefixLength;
    std::int32_t ifindex;
    std::string ifname;
  };
  std::vector<AddedAddress> m_added;  // what the destructor and the give-back remove
  mutable std::string m_lastError;
  mutable hostadapter::Refusal m_lastRefusal = hostadapter::Refusal::None;
};

}  // namespace tillora
