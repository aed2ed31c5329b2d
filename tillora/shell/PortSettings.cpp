#include "tillora/resources/ids.h"
#include "tillora/shell/BaudRateDlg.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

namespace {

// The buttons that talk to a network printer whatever the port: usable with Enet only.
constexpr int kNetworkOnlyButtons[] = {IDC_CONNECT_TEST, IDC_SET_IP, IDC_SET_ID};

constexpr int PortRadioId(PortKind kind) {
  switch (kind) {
    case PortKind::Enet:
      return IDC_PORT_ENET;
    case PortKind::Com:
      return IDC_PORT_COM;
    case PortKind::Lpt:
      return IDC_PORT_LPT;
    case PortKind::Usb:
      return IDC_PORT_USB;
  }
  return IDC_PORT_ENET;
}

}  // namespace

// The port radios do not share one group (Enet stands alone, the other three follow the port
// label), so the handler unchecks the previous kind itself. A click on the radio already chosen
// leaves it checked: unchecking it before the exchange would store "no Enet" in m_portRadio, and
// the next exchange into the controls would then clear the Enet radio while Enet stays the port.
void CPosDlg::ApplyPortKind(PortKind kind, bool checkBeforeExchange) {
  if (kind != m_portKind) CheckDlgButton(PortRadioId(m_portKind), 0);
  for (int id : kNetworkOnlyButtons) EnableDlgItem(id, kind == PortKind::Enet);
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
  ApplyPortKind(PortKind::Enet, false);
}

void CPosDlg::OnPortCom() {
  ApplyPortKind(PortKind::Com, true);
}

void CPosDlg::OnPortLpt() {
  ApplyPortKind(PortKind::Lpt, false);
}

void CPosDlg::OnPortUsb() {
  ApplyPortKind(PortKind::Usb, false);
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

}  // namespace tillora
