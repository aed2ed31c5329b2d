#include "tillora/links/DeliverCommand.h"

#include "dialogkit/ipaddress.h"
#include "platform/clock.h"
#include "tillora/links/OpenAndWrite.h"
#include "tillora/shell/Lang.h"
#include "tillora/shell/PosDlg.h"

namespace {

constexpr int kPrinterAddressCtrl = 1003;

void Wait(unsigned ms) {
  if (ms > 0) platform::CurrentClock().Sleep(ms);
}

void ShowOpenFailed(CPosDlg& dlg, PortKind kind) {
  if (kind == Enet)
    dlg.MessageBox(Tr("连接失败!请检查IP是否正确!",
                      "Connect failed!Please make sure the ip address is correct!"),
                   "Error", dk::Icon::Stop);
  else
    dlg.MessageBox(Tr("连接失败!", "Connect failed!"), "Error", dk::Icon::Stop);
}

// A command cut short must not look like a command carried out: the printer may hold half of it
// and read the next command's bytes as its parameters.
void ShowSendFailed(CPosDlg& dlg) {
  dlg.MessageBox(Tr("发送数据失败!", "Send datas failed!"), "Error", dk::Icon::Stop);
}

}  // namespace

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
  if (kind == Enet && dlg.IpCtrl(kPrinterAddressCtrl).GetAddress(&address) == 0) {
    dlg.MessageBox(Tr("请输入一个有效的IP地址!", "Please enter a valid IP address!"), "WARNING",
                   dk::Icon::Exclamation);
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
    if (kind == Enet) Wait(waitMs);
  };
  // On USB the command goes through the window's kept link while text printing holds it open.
  OpenAndWrite(ChosenPort(dlg, address), dlg.m_usbLink, KeptUsb::IfOpen, steps);
  // COM, LPT and USB: the port is closed by now.
  if (kind != Enet) Wait(waitMs);
}
