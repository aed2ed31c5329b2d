/*
 * Turns the main window's state into the arguments that Deliver and the other command procedures
 * take. Nothing here calls UpdateData, so the port members are used as they stand, and a handler
 * that needs fresh control values exchanges them before it calls ChosenPort.
 */
#include "tillora/shell/DeliverCommand.h"

#include "dialogkit/ipaddress.h"
#include "platform/clock.h"
#include "tillora/commands/Commands.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/WindowReport.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

PortRequest ChosenPort(CPosDlg& dlg) {
  PortRequest request;
  request.port = {.kind = dlg.m_portKind,
                  .address = 0,
                  .comName = dlg.m_comName,
                  .baudRate = dlg.m_baudRate,
                  .lptName = dlg.m_lptName};
  // Only Enet reads the address control; for the other kinds address stays 0 and addressBlank
  // keeps its default.
  if (dlg.m_portKind == PortKind::Enet)
    request.addressBlank = dlg.IpCtrl(IDC_PRINTER_IP).GetAddress(&request.port.address) == 0;
  return request;
}

CommandSide WindowSide(CPosDlg& dlg) {
  return {.keptUsb = dlg.m_usbLink, .clock = platform::CurrentClock()};
}

void DeliverCommand(CPosDlg& dlg, const std::vector<ByteString>& strings, unsigned waitMs) {
  WindowReport report(dlg);
  Deliver(ChosenPort(dlg), strings, waitMs, report, WindowSide(dlg));
}

}  // namespace tillora
