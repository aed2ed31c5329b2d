#include "tillora/links/DeliverCommand.h"

#include "dialogkit/ipaddress.h"
#include "platform/clock.h"
#include "tillora/links/NetLink.h"
#include "tillora/links/PortLink.h"
#include "tillora/links/UsbLink.h"
#include "tillora/resources/ids.h"
#include "tillora/resources/messages.h"
#include "tillora/window/PosDlg.h"

namespace {

void Wait(unsigned ms) {
  if (ms > 0) platform::CurrentClock().Sleep(ms);
}

void ShowConnectFailed(CPosDlg& dlg) {
  dlg.MessageBox(Text(msg::kConnectFailed), "Error", dk::Icon::Stop);
}

// A command cut short must not look like a command carried out: the printer may hold half of it
// and read the next command's bytes as its parameters.
void ShowSendFailed(CPosDlg& dlg) {
  dlg.MessageBox(Text(msg::kSendFailed), "Error", dk::Icon::Stop);
}

// Writes the strings in order; the first that does not go out whole ends the command with the
// send failure.
template <typename Link>
void WriteAll(CPosDlg& dlg, Link& link, const std::vector<ByteString>& strings) {
  for (const ByteString& s : strings) {
    if (!link.Write(s.data(), s.size())) {
      ShowSendFailed(dlg);
      return;
    }
  }
}

// Enet: the wait is taken before the link goes out of scope, so the printer keeps the
// connection while it acts on the command (the drawer pulse, the barcode).
void DeliverByNetwork(CPosDlg& dlg, const std::vector<ByteString>& strings, unsigned waitMs) {
  std::uint32_t address = 0;
  // Only the number of filled fields counts here: a partly blank address goes ahead with the
  // blank fields as 0, and 0.0.0.0 typed in full goes ahead and fails to connect.
  if (dlg.IpCtrl(IDC_PRINTER_IP).GetAddress(&address) == 0) {
    dlg.MessageBox(Text(msg::kEnterValidAddressForCommand), "WARNING", dk::Icon::Exclamation);
    Wait(waitMs);
    return;
  }
  CNetLink link;
  if (!link.ConnectAddress(address)) {
    dlg.MessageBox(Text(msg::kCommandConnectFailed), "Error", dk::Icon::Stop);
    Wait(waitMs);
    return;
  }
  for (const ByteString& s : strings) {
    if (!link.Send(s.data(), s.size())) {
      ShowSendFailed(dlg);
      break;
    }
  }
  Wait(waitMs);
}

// COM: a port that did not open fails the baud rate setting too, so one check covers both.
void DeliverBySerial(CPosDlg& dlg, const std::vector<ByteString>& strings) {
  CPortLink link;
  link.Open(dlg.m_comName, CPortLink::kComKinds);
  if (!link.SetBaudRate(dlg.m_baudRate)) {
    ShowConnectFailed(dlg);
    return;
  }
  WriteAll(dlg, link, strings);
}

// LPT: a port that does not open is reported like the other kinds, instead of the command
// vanishing without a word.
void DeliverByParallel(CPosDlg& dlg, const std::vector<ByteString>& strings) {
  CPortLink link;
  if (!link.Open(dlg.m_lptName, CPortLink::kLptKinds)) {
    ShowConnectFailed(dlg);
    return;
  }
  WriteAll(dlg, link, strings);
}

// USB: the printer driver lets one opener hold the node at a time, so while text printing keeps
// the window's link open the command goes through that link (a second open would fail); else a
// link of its own. A failed write closes the kept link, so the next command opens afresh.
void DeliverByUsb(CPosDlg& dlg, const std::vector<ByteString>& strings) {
  if (dlg.m_usbLink.IsOpen()) {
    WriteAll(dlg, dlg.m_usbLink, strings);
    return;
  }
  CUsbLink link;
  if (!link.Open()) {
    ShowConnectFailed(dlg);
    return;
  }
  WriteAll(dlg, link, strings);
}

}  // namespace

void DeliverCommand(CPosDlg& dlg, const std::vector<ByteString>& strings, unsigned waitMs) {
  switch (dlg.m_portKind) {
    case PortKind::Enet:
      DeliverByNetwork(dlg, strings, waitMs);
      return;
    case PortKind::Com:
      DeliverBySerial(dlg, strings);
      break;
    case PortKind::Lpt:
      DeliverByParallel(dlg, strings);
      break;
    case PortKind::Usb:
      DeliverByUsb(dlg, strings);
      break;
  }
  // The port is closed by now (its link left scope inside the branch).
  Wait(waitMs);
}
