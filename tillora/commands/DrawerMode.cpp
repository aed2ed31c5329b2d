// Menu command DrawerFunctionSet: the mode window, then ESC US U m to the printer.
#include "tillora/commands/DeliverCommand.h"
#include "tillora/commands/DrawerSetDlg.h"
#include "tillora/protocol/DeviceCommands.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

void CPosDlg::OnDrawerFunctionSet() {
  CDrawerSetDlg dlg;
  if (dlg.DoModal() != dk::IDOK) return;
  UpdateData(true);  // a range report of a field of the main window does not stop the mode
  DeliverCommand(*this, {BuildDrawerModeCommand(dlg.m_mode)});
}

}  // namespace tillora
