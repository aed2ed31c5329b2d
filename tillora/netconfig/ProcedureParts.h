// What the network configuration procedures see of the computer's network side and of the
// printer link. The procedures run over these two small interfaces, so the same sequence drives
// the real CHostAdapter and CNetLink in the program and recording stand-ins in tests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tillora/hostnet/HelperRefusal.h"
#include "tillora/protocol/Bytes.h"

namespace dk {
class CDialog;
}

namespace tillora {

class CHostAdapter;
class CNetLink;

// The other models take setup commands on their configuration port.
inline constexpr std::uint16_t kConfigPort = 4000;

class ConfigHost {
 public:
  virtual ~ConfigHost() = default;
  virtual bool FlushOwnArp() = 0;
  virtual bool GetAddress(std::uint32_t& address) = 0;
  virtual bool IsInSubnet(std::uint32_t address) = 0;
  virtual bool SameSubnet(std::uint32_t x, std::uint32_t y) = 0;
  virtual bool SetAddressText(const std::string& dotted) = 0;
  virtual bool SetAddressValue(std::uint32_t address) = 0;
  virtual bool FindArpEntry(std::uint32_t address, std::int32_t& ifindex) = 0;
  virtual bool FlushInterfaceArp(std::int32_t ifindex) = 0;
  virtual bool FlushArpFor(std::uint32_t address) = 0;
  virtual bool ArpEntryMatches(std::uint32_t address, const std::array<std::uint8_t, 4>& id) = 0;
  // Whether address and ARP changes are allowed to this program (CAP_NET_ADMIN).
  virtual bool MayChangeNetwork() = 0;
  // Whether the address, given to the adapter, would be the broadcast address of its subnet.
  virtual bool IsSubnetBroadcast(std::uint32_t address) = 0;
  // Words for the last failure.
  virtual std::string LastError() = 0;
  // Why the network helper refused the last address change or flush; None when it did not.
  virtual hostadapter::Refusal LastRefusal() { return hostadapter::Refusal::None; }
};

class ConfigLink {
 public:
  virtual ~ConfigLink() = default;
  virtual bool SetPort(std::uint16_t port) = 0;
  virtual bool Connect(const std::string& dotted) = 0;
  virtual bool ConnectAddress(std::uint32_t address) = 0;
  virtual bool Send(const Bytes& bytes) = 0;
  // Ends the connection (FIN) while the address it was made from still exists.
  virtual void Close() = 0;
};

// The real computer side behind the interface.
class HostAdapterBridge final : public ConfigHost {
 public:
  explicit HostAdapterBridge(CHostAdapter& adapter) : adapter_(adapter) {}
  bool FlushOwnArp() override;
  bool GetAddress(std::uint32_t& address) override;
  bool IsInSubnet(std::uint32_t address) override;
  bool SameSubnet(std::uint32_t x, std::uint32_t y) override;
  bool SetAddressText(const std::string& dotted) override;
  bool SetAddressValue(std::uint32_t address) override;
  bool FindArpEntry(std::uint32_t address, std::int32_t& ifindex) override;
  bool FlushInterfaceArp(std::int32_t ifindex) override;
  bool FlushArpFor(std::uint32_t address) override;
  bool ArpEntryMatches(std::uint32_t address, const std::array<std::uint8_t, 4>& id) override;
  bool MayChangeNetwork() override;
  bool IsSubnetBroadcast(std::uint32_t address) override;
  std::string LastError() override;
  hostadapter::Refusal LastRefusal() override;

 private:
  CHostAdapter& adapter_;
};

// The real TCP link behind the interface.
class NetLinkBridge final : public ConfigLink {
 public:
  explicit NetLinkBridge(CNetLink& link) : link_(link) {}
  bool SetPort(std::uint16_t port) override;
  bool Connect(const std::string& dotted) override;
  bool ConnectAddress(std::uint32_t address) override;
  bool Send(const Bytes& bytes) override;
  void Close() override;

 private:
  CNetLink& link_;
};

// "a.b.c.d" from four fields.
std::string DottedFields(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);

// The README section that tells how to grant the right.
inline constexpr const char* kRightsSection = "Rights for the network configuration";

// The box saying that the program lacks CAP_NET_ADMIN and changed nothing.
void ShowNoNetworkRight(dk::CDialog& window);
// The box saying that a temporary address could not be given back, with the kernel's words.
void ShowGiveBackFailed(dk::CDialog& window, const std::string& error);

// The preamble with the guard in force. When the guard setting is not usable, shows a box on
// the window saying what is wrong and gives nothing: the caller stops before it sends or
// changes anything.
std::optional<Bytes> TakeConfigPreamble(dk::CDialog& window);

}  // namespace tillora
