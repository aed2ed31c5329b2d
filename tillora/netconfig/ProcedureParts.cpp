#include "tillora/netconfig/ProcedureParts.h"

#include "dialogkit/dialog.h"
#include "tillora/hostnet/HostAdapter.h"
#include "tillora/links/NetLink.h"
#include "tillora/netconfig/ConfigGuard.h"
#include "tillora/protocol/NetConfig.h"
#include "tillora/shell/Lang.h"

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
  const std::string section = kRightsSection;
  window.MessageBox(
      Tr(("更改网络配置需要 CAP_NET_ADMIN 权限, 而 Tillora 没有该权限。未做任何更改, 也未向打印机"
          "发送任何内容。\n\n如何授予该权限, 请参阅 README 中的 \"" +
          section + "\" 一节。")
             .c_str(),
         ("Changing the network configuration needs the right CAP_NET_ADMIN, which Tillora does "
          "not have. Nothing was changed and nothing was sent to the printer.\n\nThe README "
          "section \"" +
          section + "\" tells how to grant it.")
             .c_str()),
      "Error", dk::Icon::Stop);
}

void ShowGiveBackFailed(dk::CDialog& window, const std::string& error) {
  window.MessageBox(
      Tr(("无法移除计算机的临时地址:\n" + error + "\n\n该地址的有效期结束时, 系统会自动将其移除。")
             .c_str(),
         ("The computer's temporary address could not be removed:\n" + error +
          "\n\nThe system removes it by itself when its lifetime ends.")
             .c_str()),
      "Error", dk::Icon::Stop);
}

std::string DottedFields(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return std::to_string(a) + '.' + std::to_string(b) + '.' + std::to_string(c) + '.' +
         std::to_string(d);
}

std::optional<Bytes> TakeConfigPreamble(dk::CDialog& window) {
  const ConfigGuardSetting setting = ReadConfigGuard();
  if (!setting.usable()) {
    const std::string variable = kConfigGuardVariable;
    window.MessageBox(
        Tr(("设置 " + variable + " 无效: " + setting.problemChinese + "\n未向打印机发送任何内容。")
               .c_str(),
           ("The setting " + variable + " is not usable: " + setting.problem +
            "\nNothing was sent to the printer.")
               .c_str()),
        "Error", dk::Icon::Stop);
    return std::nullopt;
  }
  return BuildConfigPreamble(setting.guard);
}
