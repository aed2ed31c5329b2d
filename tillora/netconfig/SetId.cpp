#include "tillora/netconfig/SetId.h"

#include <optional>
#include <utility>

#include "dialogkit/dialog.h"
#include "dialogkit/ipaddress.h"
#include "platform/clock.h"
#include "tillora/hostnet/HostAdapter.h"
#include "tillora/links/NetLink.h"
#include "tillora/netconfig/ProcedureParts.h"
#include "tillora/protocol/NetConfig.h"
#include "tillora/resources/ids.h"
#include "tillora/resources/messages.h"
#include "tillora/resources/models.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

namespace {

constexpr unsigned kWaitBeforeCommandMs = 10;
constexpr unsigned kReconnectWaitLongFormMs = 1500;
constexpr unsigned kReconnectWaitShortFormMs = 6000;  // the other models restart their network side

}  // namespace

SetIdProcedure::SetIdProcedure(dk::CDialog& window, std::string model, ConfigHost& host,
                               ConfigLink& link, platform::Clock& clock)
    : window_(window), model_(std::move(model)), host_(host), link_(link), clock_(clock) {}

void SetIdProcedure::Run() {
  // The ARP flush decides the outcome: without the right the old row would stay and a reset
  // that worked would be reported as failed.
  if (!host_.MayChangeNetwork()) {
    ShowNoNetworkRight(window_);
    return;
  }
  const bool longForm = model_ == kLongFormModel;
  // A guard setting that cannot be used stops everything before the first change.
  std::optional<Bytes> preamble;
  if (longForm) {
    preamble = TakeConfigPreamble(window_);
    if (!preamble) return;
  }

  // Blank fields read 0.
  std::uint32_t id = 0;
  window_.IpCtrl(IDC_NEW_ID).GetAddress(&id);
  id_ = {static_cast<std::uint8_t>(id >> 24), static_cast<std::uint8_t>(id >> 16),
         static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)};
  window_.IpCtrl(IDC_PRINTER_IP).GetAddress(&printer_);
  host_.FlushArpFor(printer_);
  // The kernel refused the helper the flush: it holds no right after all.
  if (!host_.MayChangeNetwork()) {
    ShowNoNetworkRight(window_);
    return;
  }
  if (!longForm) link_.SetPort(kConfigPort);
  if (window_.IpCtrl(IDC_PRINTER_IP).IsBlank()) return ConnectFailed();
  if (!link_.ConnectAddress(printer_)) return ConnectFailed();
  // Nothing is sent; the connection closes with the link.
  if (window_.IpCtrl(IDC_NEW_ID).IsBlank()) {
    window_.MessageBox(Text(msg::kEnterCompleteId), "WARNING", dk::Icon::Exclamation);
    return;
  }
  Bytes command;
  unsigned waitMs = 0;
  if (longForm) {
    link_.Send(*preamble);
    command = BuildSetIdLong(id_[0], id_[1], id_[2], id_[3]);
    waitMs = kReconnectWaitLongFormMs;
  } else {
    command = BuildSetIdShort(id_[0], id_[1], id_[2], id_[3]);
    waitMs = kReconnectWaitShortFormMs;
  }
  clock_.Sleep(kWaitBeforeCommandMs);
  link_.Send(command);
  // The row learned before the command holds the old hardware address.
  FlushPrinterRow();
  window_.EnableDlgItem(IDC_SET_ID, false);
  clock_.Sleep(waitMs);
  window_.EnableDlgItem(IDC_SET_ID, true);
  window_.SetFocusTo(IDC_CONTENT);
  // The reconnection resolves the printer's hardware address afresh; its row decides.
  if (!link_.ConnectAddress(printer_)) {
    window_.MessageBox(Text(msg::kResetIdFailed), "Error", dk::Icon::Stop);
  } else if (host_.ArpEntryMatches(printer_, id_)) {
    window_.MessageBox(Text(msg::kResetIdSucceeded), "SUCCESS", dk::Icon::Information);
  } else {
    window_.MessageBox(Text(msg::kResetIdWrongType), "Error", dk::Icon::Stop);
  }
  window_.SetFocusTo(IDC_SET_ID);
}

void SetIdProcedure::ConnectFailed() {
  window_.MessageBox(Text(msg::kSetIdConnectFailed), "ERROR", dk::Icon::Stop);
}

void SetIdProcedure::FlushPrinterRow() {
  for (int pass = 0; pass < kMaxFlushPasses; ++pass) {
    std::int32_t ifindex = 0;
    if (!host_.FindArpEntry(printer_, ifindex)) return;
    host_.FlushInterfaceArp(ifindex);
  }
}

void CPosDlg::OnSetID() {
  CNetLink link;
  CHostAdapter adapter;
  NetLinkBridge linkSide(link);
  HostAdapterBridge hostSide(adapter);
  SetIdProcedure(*this, m_model, hostSide, linkSide, platform::CurrentClock()).Run();
}

// The control keeps its fields within 0-255 itself; the procedure reads them when Set ID runs.
void CPosDlg::OnIdFieldChanged() {}

}  // namespace tillora
