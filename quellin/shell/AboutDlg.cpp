#include "quellin/shell/AboutDlg.h"

#include "quellin/resources/icon.h"
#include "quellin/resources/templates.h"

namespace quellin {

CAboutDlg::CAboutDlg(dk::CDialog* parent) : dk::CDialog(AboutTemplate(), parent) {}

bool CAboutDlg::OnInitDialog() {
  dk::CDialog::OnInitDialog();
  SetIcon(QuellinIcon());  // the template's icon control shows resource 128
  return true;
}

}  // namespace quellin
