/*
 * Lets the user pick one of three printer modes in a modal dialog, whose caller reads m_mode after
 * OK.
 */
#include "tillora/commands/DrawerSetDlg.h"

#include "dialogkit/ddx.h"
#include "tillora/resources/templates.h"
#include "tillora/shell/Lang.h"

// No explicit parent: the application's main window owns it.
CDrawerSetDlg::CDrawerSetDlg() : dk::CDialog(DrawerSetTemplate()) {}

CDrawerSetDlg::~CDrawerSetDlg() = default;

void CDrawerSetDlg::DoDataExchange(dk::CDataExchange* pDX) {
  // The group goes by its first button; m_mode is the zero-based position, so 1040 gives 1.
  dk::DDX_Radio(pDX, 1039, m_mode);
}

bool CDrawerSetDlg::OnInitDialog() {
  dk::CDialog::OnInitDialog();
  // Captions are filled in here because each has a Chinese and an English wording.
  SetDlgItemText(1068, Tr("选择功能:", "SelectFunction:"));
  SetDlgItemText(1039, Tr("黙认模式", "Default"));
  SetDlgItemText(1040, Tr("缺纸鸣叫", "Ringing when paperless"));
  SetDlgItemText(1041, Tr("打印与缺纸鸣叫", "PrintAndPaperlessRing"));
  SetDlgItemText(dk::IDOK, Tr("确定", "OK"));
  return true;
}
