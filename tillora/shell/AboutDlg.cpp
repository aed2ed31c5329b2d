#include "tillora/shell/AboutDlg.h"

#include "tillora/resources/icon.h"
#include "tillora/resources/messages.h"
#include "tillora/resources/templates.h"

namespace tillora {

CPosAboutDlg::CPosAboutDlg(dk::CDialog* parent) : dk::CDialog(AboutTemplate(), parent) {}

bool CPosAboutDlg::OnInitDialog() {
  dk::CDialog::OnInitDialog();
  SetIcon(TilloraIcon());  // the template's icon control shows the program's icon
  for (const ControlText& t : kAboutTexts) SetDlgItemText(t.controlId, Text(t.text));
  return true;
}

}  // namespace tillora
