/*
 * Lets the user pick a drawer mode. The radio group that starts at IDC_DRAWER_DEFAULT is exchanged
 * with m_mode, which OnDrawerFunctionSet reads once DoModal has returned IDOK.
 */
#include "tillora/shell/DrawerSetDlg.h"

#include "dialogkit/ddx.h"
#include "tillora/resources/messages.h"
#include "tillora/resources/templates.h"

namespace tillora {

// No explicit parent: the application's main window owns it.
CDrawerSetDlg::CDrawerSetDlg() : dk::CDialog(DrawerSetTemplate()) {}

CDrawerSetDlg::~CDrawerSetDlg() = default;

void CDrawerSetDlg::DoDataExchange(dk::CDataExchange* pDX) {
  dk::DDX_Radio(pDX, IDC_DRAWER_DEFAULT, m_mode);
}

bool CDrawerSetDlg::OnInitDialog() {
  dk::CDialog::OnInitDialog();
  for (const ControlText& t : kDrawerSetTexts) SetDlgItemText(t.controlId, Text(t.text));
  return true;
}

}  // namespace tillora
