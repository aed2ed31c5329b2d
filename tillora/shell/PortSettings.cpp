#include "tillora/shell/BaudRateDlg.h"
#include "tillora/shell/PosDlg.h"

namespace {

// The buttons that talk to a network printer whatever the port: usable with Enet only.
constexpr int kNetworkOnlyButtons[] = {1004, 1006, 1018};

constexpr int PortRadioId(PortKind kind) {
  return 1043 + kind;
}

}  // namespace

// The port radios do not share one group (1043 stands alone, 1044-1046 follow label 1052), so
// the handler unchecks the previous kind itself. A click on the radio already chosen leaves it
// checked: unchecking it before the exchange would store "no Enet" in m_portRadio, and the next
// exchange into the controls would then clear the Enet radio while Enet stays the port.
void CPosDlg::ApplyPortKind(PortKind kind, bool checkBeforeExchange) {
  if (kind != m_portKind) CheckDlgButton(PortRadioId(m_portKind), 0);
  for (int id : kNetworkOnlyButtons) EnableDlgItem(id, kind == Enet);
  m_portKind = kind;
  if (checkBeforeExchange) {
    CheckDlgButton(PortRadioId(kind), 1);
    UpdateData(true);
  } else {
    UpdateData(true);
    CheckDlgButton(PortRadioId(kind), 1);
  }
}

void CPosDlg::OnPortEnet() {
  ApplyPortKind(Enet, false);
}

void CPosDlg::OnPortCom() {
  ApplyPortKind(Com, true);
}

void CPosDlg::OnPortLpt() {
  ApplyPortKind(Lpt, false);
}

void CPosDlg::OnPortUsb() {
  ApplyPortKind(Usb, false);
}

void CPosDlg::OnSetBaudRate() {
  CBaudRateDlg dlg;
  dlg.m_baudIndex = CBaudRateDlg::IndexOf(m_baudRate);
  UpdateData(false);
  if (dlg.DoModal() != dk::IDOK) return;
  UpdateData(true);
  if (const std::uint32_t rate = CBaudRateDlg::BaudRateOf(dlg.m_baudIndex); rate != 0)
    m_baudRate = rate;
  m_comName = dlg.m_comPort;
  m_lptName = dlg.m_lptPort;
}
