#include "dialogkit/ipaddress.h"
#include "tillora/shell/PosDlg.h"
#include "tillora/status/StatusDlg.h"

void CPosDlg::OnState() {
  // The monitor always speaks TCP, whatever port kind is chosen; blank fields read as 0.
  std::uint32_t address = 0;
  IpCtrl(1003).GetAddress(&address);
  CStatusDlg dlg(address);
  dlg.DoModal();
}
