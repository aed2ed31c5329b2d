#include "tillora/commands/DeliverCommand.h"

#include "dialogkit/ipaddress.h"
#include "platform/clock.h"
#include "tillora/links/OpenAndWrite.h"
#include "tillora/resources/ids.h"
#include "tillora/resources/messages.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

namespace {

void Wait(unsigned ms) {
  if (ms > 0) platform::CurrentClock().Sleep(ms);
}

void ShowOpenFailed(CPosDlg& dlg, PortKind kind) {
  if (kind == PortKind::Enet)
    dlg.MessageBox(Text(msg::kCommandConnectFailed), "Error", dk::Icon::Stop);
  else
    dlg.MessageBox(Text(msg::kConnectFailed), "Error", dk::Icon::Stop);
}

}  // namespace

// A command cut short must not look like a command carried out: the printer may hold half of it
// and read the next command's bytes as its parameters.
void ShowSendFailed(CPosDlg& dlg) {
  dlg.MessageBox(Text(msg::kSendFailed), "Error", dk::Icon::Stop);
}

PortChoice ChosenPort(const CPosDlg& dlg, std::uint32_t address) {
  return {.kind = dlg.m_portKind,
          .address = address,
          .comName = dlg.m_comName,
          .baudRate = dlg.m_baudRate,
          .lptName = dlg.m_lptName};
}

void DeliverCommand(CPosDlg& dlg, const std::vector<ByteString>& strings, unsigned waitMs) {
  const PortKind kind = dlg.m_portKind;
  std::uint32_t address = 0;
  // Only the number of filled fields counts here: a partly blank address goes ahead with the
  // blank fields as 0, and 0.0.0.0 typed in full goes ahead and fails to connect.
  if (kind == PortKind::Enet && dlg.IpCtrl(IDC_PRINTER_IP).GetAddress(&address) == 0) {
    dlg.MessageBox(Text(msg::kEnterValidAddressForCommand), "WARNING", dk::Icon::Exclamation);
    Wait(waitMs);
    return;
  }
  WriteSteps steps{.strings = strings};
  steps.beforeClose = [&](LinkResult result) {
    // A COM port that did not open fails the baud rate setting too, so one message covers both;
    // an LPT port that does not open is reported like the other kinds, instead of the command
    // vanishing without a word.
    if (result == LinkResult::NotOpened) ShowOpenFailed(dlg, kind);
    if (result == LinkResult::WriteFailed) ShowSendFailed(dlg);
    // Enet: the printer keeps the connection while it acts on the command (the drawer pulse,
    // the barcode).
    if (kind == PortKind::Enet) Wait(waitMs);
  };
  // On USB the command goes through the window's kept link while text printing holds it open.
  OpenAndWrite(ChosenPort(dlg, address), dlg.m_usbLink, KeptUsb::IfOpen, steps);
  // COM, LPT and USB: the port is closed by now, but for a kept USB link, which stays as it was.
  if (kind != PortKind::Enet) Wait(waitMs);
}

}  // namespace tillora
