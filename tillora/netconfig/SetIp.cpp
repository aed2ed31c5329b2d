#include "tillora/netconfig/SetIp.h"

#include <utility>

#include "dialogkit/dialog.h"
#include "dialogkit/ipaddress.h"
#include "platform/clock.h"
#include "tillora/hostnet/HostAdapter.h"
#include "tillora/links/NetLink.h"
#include "tillora/netconfig/HelperRefusalBox.h"
#include "tillora/netconfig/ProcedureParts.h"
#include "tillora/protocol/NetConfig.h"
#include "tillora/resources/ids.h"
#include "tillora/resources/messages.h"
#include "tillora/resources/models.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

namespace {

constexpr const char* kPrinterDefaultAddress = "192.168.123.100";
// Next to the default address while the printer address is blank.
constexpr const char* kSeekDefaultAddress = "192.168.123.113";
// Next to the default address after the typed address gave no answer.
constexpr const char* kSeekDefaultAfterTypedAddress = "192.168.123.254";
constexpr std::uint8_t kDerivedLastField = 253;

constexpr unsigned kWaitAfterNeighbourAddressMs = 1000;
constexpr unsigned kWaitAfterFallbackAddressMs = 200;
constexpr unsigned kWaitAfterDefaultSeekAddressMs = 10;
constexpr unsigned kWaitBeforeCommandMs = 200;
constexpr unsigned kWaitAfterReaddressMs = 200;
constexpr unsigned kConfirmWaitLongFormMs = 1000;
constexpr unsigned kConfirmWaitShortFormMs = 6000;  // the other models restart their network side
constexpr unsigned kWaitBeforeConfirmationTextMs = 20;

}  // namespace

SetIpProcedure::SetIpProcedure(dk::CDialog& window, std::string model, ConfigHost& host,
                               ConfigLink& link, platform::Clock& clock)
    : window_(window), model_(std::move(model)), host_(host), link_(link), clock_(clock) {}

void SetIpProcedure::Run() {
  // Without the right every address change and flush would fail silently half way.
  if (!host_.MayChangeNetwork()) {
    ShowNoNetworkRight(window_);
    return;
  }
  longForm_ = model_ == kLongFormModel;
  // A guard setting that cannot be used stops everything before the first change.
  if (longForm_) {
    preamble_ = TakeConfigPreamble(window_);
    if (!preamble_) return;
  }

  // The link's port and the wait before confirming, by model.
  if (longForm_) {
    confirmWaitMs_ = kConfirmWaitLongFormMs;
  } else {
    link_.SetPort(kConfigPort);
    confirmWaitMs_ = kConfirmWaitShortFormMs;
  }
  // Forget what the computer learned on its own subnet. A helper that the kernel refuses here
  // holds no right after all: nothing has changed yet.
  host_.FlushOwnArp();
  if (!host_.MayChangeNetwork()) {
    ShowNoNetworkRight(window_);
    return;
  }
  Enable(false);
  window_.SetFocusTo(IDC_CONTENT);

  // Reach the printer; the rest runs once the link holds it.
  if (ReachPrinter()) {
    SendNewAddress();
    MoveComputerToNewAddress();
    if (!refused_) {
      WaitForPrinter();
      Confirm();
    }
  }

  Enable(true);
  window_.SetFocusTo(IDC_SET_IP);
}

bool SetIpProcedure::ReachPrinter() {
  return window_.IpCtrl(IDC_PRINTER_IP).IsBlank() ? ReachAtDefaultAddress() : ReachAtTypedAddress();
}

bool SetIpProcedure::ReachAtTypedAddress() {
  window_.IpCtrl(IDC_PRINTER_IP).GetAddress(&printer_);
  host_.GetAddress(computer_);
  // Outside the subnet the computer takes the address after the printer's (a 32-bit
  // increment: 10.0.0.255 gives 10.0.1.0), or the one before where that would be the subnet's
  // broadcast address, from which no connection can be made.
  if (host_.IsInSubnet(printer_)) {
    mode_ = ReachMode::Direct;
  } else {
    mode_ = ReachMode::Temporary;
    const std::uint32_t next = printer_ + 1;
    const bool moved = host_.SetAddressValue(host_.IsSubnetBroadcast(next) ? printer_ - 1 : next);
    if (RightRefused()) return false;
    if (!moved && ShowHelperRefusal(window_, host_)) return false;
    clock_.Sleep(kWaitAfterNeighbourAddressMs);
  }
  if (link_.ConnectAddress(printer_)) return true;

  const bool moved = host_.SetAddressText(kSeekDefaultAfterTypedAddress);
  if (RightRefused()) return false;
  if (!moved && ShowHelperRefusal(window_, host_)) return false;
  clock_.Sleep(kWaitAfterFallbackAddressMs);
  if (link_.Connect(kPrinterDefaultAddress)) {
    mode_ = ReachMode::Temporary;
    return true;
  }
  Restore();
  window_.MessageBox(Text(msg::kSetIpConnectFailed), "Error", dk::Icon::Stop);
  return false;
}

bool SetIpProcedure::ReachAtDefaultAddress() {
  host_.GetAddress(computer_);
  printer_ = 0;
  mode_ = ReachMode::Default;
  const bool moved = host_.SetAddressText(kSeekDefaultAddress);
  if (RightRefused()) return false;
  if (!moved && ShowHelperRefusal(window_, host_)) return false;
  clock_.Sleep(kWaitAfterDefaultSeekAddressMs);
  if (link_.Connect(kPrinterDefaultAddress)) return true;
  Restore();
  window_.MessageBox(Text(msg::kConnectFailed), "Error", dk::Icon::Stop);
  return false;
}

void SetIpProcedure::SendNewAddress() {
  // A blank new address keeps the printer in the computer's subnet, at .253.
  dk::CIpAddressCtrl& reset = window_.IpCtrl(IDC_NEW_IP);
  newBlank_ = reset.IsBlank();
  std::uint32_t value = 0;
  if (newBlank_) {
    value = (computer_ & 0xFFFFFF00u) | kDerivedLastField;
  } else {
    reset.GetAddress(&value);
  }
  a_ = static_cast<std::uint8_t>(value >> 24);
  b_ = static_cast<std::uint8_t>(value >> 16);
  c_ = static_cast<std::uint8_t>(value >> 8);
  d_ = static_cast<std::uint8_t>(value);

  Bytes command;
  if (longForm_) {
    link_.Send(*preamble_);
    command = BuildSetAddressLong(a_, b_, c_, d_);
  } else {
    command = BuildSetAddressShort(a_, b_, c_, d_);
  }
  // The printer needs a moment between the preamble (or the connection) and the command.
  clock_.Sleep(kWaitBeforeCommandMs);
  link_.Send(command);
}

void SetIpProcedure::MoveComputerToNewAddress() {
  // The command is out and the printer restarts its network side; its connection ends here,
  // while the address it was made from still exists, so that the printer sees it closed.
  link_.Close();
  if (newBlank_) {
    if (mode_ != ReachMode::Direct) Restore();
  } else {
    std::uint32_t newAddress = 0;
    window_.IpCtrl(IDC_NEW_IP).GetAddress(&newAddress);
    if (host_.SameSubnet(newAddress, computer_)) {
      if (mode_ != ReachMode::Direct) Restore();
    } else {
      outside_ = true;
      // a.b.c.255 has no address after it in its subnet's last field, and after a.b.c.254 comes
      // the broadcast address: take the one before.
      std::uint8_t next = d_ == 255 ? 254 : static_cast<std::uint8_t>(d_ + 1);
      const std::uint32_t candidate =
          (std::uint32_t{a_} << 24) | (std::uint32_t{b_} << 16) | (std::uint32_t{c_} << 8) | next;
      if (d_ != 255 && d_ != 0 && host_.IsSubnetBroadcast(candidate)) {
        next = static_cast<std::uint8_t>(d_ - 1);
      }
      refused_ = !host_.SetAddressText(DottedFields(a_, b_, c_, next)) &&
                 ShowHelperRefusal(window_, host_);
    }
  }
  clock_.Sleep(kWaitAfterReaddressMs);
}

void SetIpProcedure::WaitForPrinter() {
  // The printer's old row would point the confirmation at a stale hardware address.
  std::int32_t ifindex = 0;
  if (host_.FindArpEntry(printer_, ifindex)) host_.FlushInterfaceArp(ifindex);
  clock_.Sleep(confirmWaitMs_);
}

void SetIpProcedure::Confirm() {
  if (!link_.Connect(DottedFields(a_, b_, c_, d_))) {
    if (outside_) Restore();
    window_.MessageBox(Text(msg::kResetIpFailed), "Error", dk::Icon::Stop);
    return;
  }
  // The printer prints the Chinese text whatever the interface language. From outside the
  // subnet the connection's own address is the temporary one: taking it away first would lose
  // the text and leave the printer's side half open, so the connection ends first and the
  // computer gets its address back after that.
  clock_.Sleep(kWaitBeforeConfirmationTextMs);
  link_.Send(kResetIpConfirmation);
  link_.Close();
  if (outside_) Restore();
  // An address that stayed behind is no success.
  if (giveBackFailed_) return;
  window_.IpCtrl(IDC_PRINTER_IP)
      .SetAddress((std::uint32_t{a_} << 24) | (std::uint32_t{b_} << 16) | (std::uint32_t{c_} << 8) |
                  d_);
  // As after every settings change of this window, the fields show the members again.
  window_.UpdateData(false);
  window_.MessageBox(Text(msg::kResetIpSucceeded), "SUCCESS", dk::Icon::Information);
}

bool SetIpProcedure::RightRefused() {
  // The address change was refused for want of the right (the helper's "Operation not
  // permitted"): that, not the printer, is why nothing can be reached.
  if (host_.MayChangeNetwork()) return false;
  Restore();
  ShowNoNetworkRight(window_);
  return true;
}

bool SetIpProcedure::Restore() {
  if (host_.SetAddressValue(computer_)) return true;
  giveBackFailed_ = true;
  if (!ShowHelperRefusal(window_, host_)) ShowGiveBackFailed(window_, host_.LastError());
  return false;
}

void SetIpProcedure::Enable(bool enable) {
  window_.EnableDlgItem(IDC_CONNECT_TEST, enable);
  window_.EnableDlgItem(IDC_SET_IP, enable);
}

void CPosDlg::OnSetIP() {
  CNetLink link;
  CHostAdapter adapter;
  NetLinkBridge linkSide(link);
  HostAdapterBridge hostSide(adapter);
  SetIpProcedure(*this, m_model, hostSide, linkSide, platform::CurrentClock()).Run();
}

}  // namespace tillora
