#include "tillora/shell/AboutDlg.h"

#include "tillora/resources/icon.h"
#include "tillora/resources/templates.h"
#include "tillora/shell/Lang.h"

CPosAboutDlg::CPosAboutDlg(dk::CDialog* parent) : dk::CDialog(AboutTemplate(), parent) {}

bool CPosAboutDlg::OnInitDialog() {
  dk::CDialog::OnInitDialog();
  SetIcon(TilloraIcon());  // the template's icon control shows the program's icon
  SetDlgItemText(1065, Tr("Tillora 打印机工具 1.0 版", "Tillora printer utility 1.0"));
  SetDlgItemText(dk::IDOK, Tr("确定", "OK"));
  return true;
}
