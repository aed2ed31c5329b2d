#include "tillora/netconfig/ProcedureParts.h"

#include "dialogkit/dialog.h"
#include "tillora/hostnet/HostAdapter.h"
#include "tillora/links/NetLink.h"
#include "tillora/netconfig/ConfigGuard.h"
#include "tillora/protocol/NetConfig.h"
#include "tillora/resources/messages.h"

namespace tillora {

bool HostAdapterBridge::FlushOwnArp() {
  return adapter_.FlushOwnArp();
}
bool HostAdapterBridge::GetAddress(std::uint32_t& address) {
  return adapter_.GetAddress(address);
}
bool HostAdapterBridge::IsInSubnet(std::uint32_t address) {
  return adapter_.IsInSubnet(address);
}
bool HostAdapterBridge::SameSubnet(std::uint32_t x, std::uint32_t y) {
  return adapter_.SameSubnet(x, y);
}
bool HostAdapterBridge::SetAddressText(const std::string& dotted) {
  return adapter_.SetAddressText(dotted);
}
bool HostAdapterBridge::SetAddressValue(std::uint32_t address) {
  return adapter_.SetAddressValue(address);
}
bool HostAdapterBridge::FindArpEntry(std::uint32_t address, std::int32_t& ifindex) {
  return adapter_.FindArpEntry(address, ifindex);
}
bool HostAdapterBridge::FlushInterfaceArp(std::int32_t ifindex) {
  return adapter_.FlushInterfaceArp(ifindex);
}
bool HostAdapterBridge::FlushArpFor(std::uint32_t address) {
  return adapter_.FlushArpFor(address);
}
bool HostAdapterBridge::ArpEntryMatches(std::uint32_t address,
                                        const std::array<std::uint8_t, 4>& id) {
  return adapter_.ArpEntryMatches(address, id);
}

bool HostAdapterBridge::MayChangeNetwork() {
  return adapter_.MayChangeNetwork();
}
bool HostAdapterBridge::IsSubnetBroadcast(std::uint32_t address) {
  return adapter_.IsSubnetBroadcast(address);
}
std::string HostAdapterBridge::LastError() {
  return adapter_.lastError();
}
hostadapter::Refusal HostAdapterBridge::LastRefusal() {
  return adapter_.lastRefusal();
}

bool NetLinkBridge::SetPort(std::uint16_t port) {
  return link_.SetPort(port);
}
bool NetLinkBridge::Connect(const std::string& dotted) {
  return link_.Connect(dotted);
}
bool NetLinkBridge::ConnectAddress(std::uint32_t address) {
  return link_.ConnectAddress(address);
}
bool NetLinkBridge::Send(const Bytes& bytes) {
  return link_.Send(bytes.data(), bytes.size());
}
void NetLinkBridge::Close() {
  link_.Close();
}

void ShowNoNetworkRight(dk::CDialog& window) {
  window.MessageBox(Text(msg::kNoNetworkRight, {kRightsSection}), "Error", dk::Icon::Stop);
}

void ShowGiveBackFailed(dk::CDialog& window, const std::string& error) {
  window.MessageBox(Text(msg::kGiveBackFailed, {error}), "Error", dk::Icon::Stop);
}

std::string DottedFields(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return std::to_string(a) + '.' + std::to_string(b) + '.' + std::to_string(c) + '.' +
         std::to_string(d);
}

std::optional<Bytes> TakeConfigPreamble(dk::CDialog& window) {
  const ConfigGuardSetting setting = ReadConfigGuard();
  if (!setting.usable()) {
    const std::string problem =
        Text(BilingualText{setting.problemChinese.c_str(), setting.problem.c_str()});
    window.MessageBox(Text(msg::kGuardUnusable, {kConfigGuardVariable, problem}), "Error",
                      dk::Icon::Stop);
    return std::nullopt;
  }
  return BuildConfigPreamble(setting.guard);
}

}  // namespace tillora
