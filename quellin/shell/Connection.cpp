// The Connection button and how the window shows the link: connects to the chosen serial port or
// to the first USB printer, or disconnects.
#include "quellin/resources/strings.h"
#include "quellin/resources/templates.h"
#include "quellin/shell/MyDlg.h"
#include "quellin/shell/WindowRules.h"

namespace quellin {

PortChoice CMyDlg::ShownPortChoice() const {
  // What the combos show or what was typed into them, not only their list entries.
  return PortChoiceFromTexts(GetDlgItemText(IDC_PORT), GetDlgItemText(IDC_BAUD));
}

void CMyDlg::OnConnection() {
  UpdateData(true);
  if (link_.connected)
    Disconnect(link_, *this);
  else
    Connect(link_, ShownPortChoice(), *this);
}

void CMyDlg::LinkChanged(LinkView view) {
  const WindowRules rules = RulesFor(view);
  if (view == LinkView::Disconnected) {
    ApplyRules(rules, true);
    return;
  }
  if (!rules.baudShown) {  // a USB printer has no baud rate
    ShowDlgItem(IDC_BAUD, false);
    ShowDlgItem(IDC_BAUD_LABEL, false);
  }
  SetDlgItemText(IDC_CONNECTION, kDisconnectText);
  ApplyRules(rules, false);
}

void CMyDlg::Tell(const Notice& notice) {
  if (notice.text.empty()) return;  // a reason the window has never shown
  dk::Icon icon = dk::Icon::None;
  switch (notice.severity) {
    case Severity::Plain:
      break;
    case Severity::Information:
      icon = dk::Icon::Information;
      break;
    case Severity::Warning:
      icon = dk::Icon::Exclamation;
      break;
    case Severity::Error:
      icon = dk::Icon::Stop;
      break;
  }
  MessageBox(notice.text, notice.title, icon);
}

}  // namespace quellin
