/*
 * Runs the main window's network buttons: address controls are read into a request, and a
 * procedure does the work while callbacks on a WindowReport change the window. RunSetIp and
 * RunSetId take the host, link and clock as parameters; OnSetIP and OnSetID create the adapter and
 * link as locals that last for one click. The callbacks capture by reference, so they must not be
 * called after the function that set them has returned.
 */
#include "tillora/shell/NetconfigHandlers.h"

#include "dialogkit/ipaddress.h"
#include "platform/clock.h"
#include "tillora/hostnet/HostAdapter.h"
#include "tillora/links/NetLink.h"
#include "tillora/netconfig/Procedures.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/WindowReport.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

namespace {

// The control's value (blank fields read 0) and whether no field is filled.
std::uint32_t Read(CPosDlg& dlg, int id, bool& blank) {
  std::uint32_t value = 0;
  dk::CIpAddressCtrl& ctrl = dlg.IpCtrl(id);
  ctrl.GetAddress(&value);
  blank = ctrl.IsBlank();
  return value;
}

}  // namespace

void RunSetIp(CPosDlg& dlg, ConfigHost& host, ConfigLink& link, platform::Clock& clock) {
  SetIpRequest request;
  request.model = dlg.m_model;
  request.printer = Read(dlg, IDC_PRINTER_IP, request.printerBlank);
  request.newAddress = Read(dlg, IDC_NEW_IP, request.newBlank);
  WindowReport report(dlg);
  // The buttons are switched before the focus moves, so IDC_SET_IP is enabled again by the time it
  // takes the focus back.
  report.onBusy = [&dlg](bool busy) {
    dlg.EnableDlgItem(IDC_CONNECT_TEST, !busy);
    dlg.EnableDlgItem(IDC_SET_IP, !busy);
    dlg.SetFocusTo(busy ? IDC_CONTENT : IDC_SET_IP);
  };
  // The address controls take no part in DoDataExchange, so the UpdateData(false) below does not
  // overwrite the address set here.
  report.onPrinterAddress = [&dlg](std::uint32_t address) {
    dlg.IpCtrl(IDC_PRINTER_IP).SetAddress(address);
    // As after every settings change of this window, the fields show the members again.
    dlg.UpdateData(false);
  };
  ResetPrinterIp(request, report, host, link, clock);
}

void RunSetId(CPosDlg& dlg, ConfigHost& host, ConfigLink& link, platform::Clock& clock) {
  SetIdRequest request;
  request.model = dlg.m_model;
  request.printer = Read(dlg, IDC_PRINTER_IP, request.printerBlank);
  const std::uint32_t id = Read(dlg, IDC_NEW_ID, request.idBlank);
  // The ID comes from an address control as one 32-bit value and is split with the highest byte
  // first: 0x01020304 becomes {1, 2, 3, 4}.
  request.id = {static_cast<std::uint8_t>(id >> 24), static_cast<std::uint8_t>(id >> 16),
                static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)};
  WindowReport report(dlg);
  // Stays false when the procedure never reports the end of a busy phase; the focus is then left
  // where it is.
  bool waited = false;
  report.onBusy = [&](bool busy) {
    dlg.EnableDlgItem(IDC_SET_ID, !busy);
    if (busy) return;
    dlg.SetFocusTo(IDC_CONTENT);
    waited = true;
  };
  ResetPrinterId(request, report, host, link, clock);
  // After the verdict the focus goes back to the button.
  if (waited) dlg.SetFocusTo(IDC_SET_ID);
}

void CPosDlg::OnSetIP() {
  CNetLink link;
  CHostAdapter adapter;
  RunSetIp(*this, adapter, link, platform::CurrentClock());
}

void CPosDlg::OnSetID() {
  CNetLink link;
  CHostAdapter adapter;
  RunSetId(*this, adapter, link, platform::CurrentClock());
}

void CPosDlg::OnConnectTest() {
  ConnectTestRequest request;
  // GetAddress returns how many fields are filled, so 0 means the address is blank.
  request.printerBlank = IpCtrl(IDC_PRINTER_IP).GetAddress(&request.printer) == 0;
  WindowReport report(*this);
  CHostAdapter adapter;
  // Port 9100 whatever the model and the selected port.
  CNetLink link;
  TestConnection(request, report, adapter, link);
}

void CPosDlg::OnRefresh() {
  CHostAdapter adapter;
  std::uint32_t address = 0;
  adapter.GetAddress(address);
  IpCtrl(IDC_COMPUTER_IP).SetAddress(address);
}

}  // namespace tillora
