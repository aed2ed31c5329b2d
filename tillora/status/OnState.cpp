#include "dialogkit/ipaddress.h"
#include "tillora/resources/ids.h"
#include "tillora/status/StatusDlg.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

void CPosDlg::OnState() {
  // The monitor always speaks TCP, whatever port kind is chosen; blank fields read as 0.
  std::uint32_t address = 0;
  IpCtrl(IDC_PRINTER_IP).GetAddress(&address);
  CStatusDlg dlg(address);
  dlg.DoModal();
}

}  // namespace tillora
