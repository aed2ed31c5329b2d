// The Print button and the content box: the typed text (or its hexadecimal bytes) printed as
// often as the repeat count says, over the chosen port; while HEX is ticked every change of the
// content is checked.
#include "tillora/protocol/TextPrint.h"

#include <cstdint>
#include <optional>
#include <string>

#include "dialogkit/ipaddress.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "tillora/links/NetLink.h"
#include "tillora/links/PortLink.h"
#include "tillora/resources/ids.h"
#include "tillora/resources/messages.h"
#include "tillora/window/PosDlg.h"

namespace {

// A pause after every job lets the printer take it before the next one arrives; the longer one
// at the end lets it finish before the port is released (or the window goes on).
constexpr unsigned kAfterJobMs = 10;
constexpr unsigned kAfterPrintMs = 100;

void Sleep(unsigned ms) {
  platform::CurrentClock().Sleep(ms);
}

// How many jobs go out. A count that the range check rejected sends none: the member then holds
// the rejected number (a huge one kept at the largest 32-bit value), and that many jobs would hold
// the window for months.
std::int32_t JobsToSend(const CPosDlg& dlg) {
  const std::int32_t n = dlg.m_repeatCount;
  return n >= CPosDlg::kRepeatMin && n <= CPosDlg::kRepeatMax ? n : 0;
}

void ShowConnectFailed(CPosDlg& dlg) {
  dlg.MessageBox(Text(msg::kConnectFailed), "Error", dk::Icon::Stop);
}

void ShowSendFailed(CPosDlg& dlg) {
  dlg.MessageBox(Text(msg::kSendFailed), "Error", dk::Icon::Stop);
}

void PrintByNetwork(CPosDlg& dlg, const Bytes& job) {
  std::uint32_t address = 0;
  dlg.IpCtrl(IDC_PRINTER_IP).GetAddress(&address);
  if (address == 0) {
    dlg.MessageBox(Text(msg::kEnterValidAddress), "WARNING", dk::Icon::Exclamation);
    return;
  }
  {
    CNetLink link;
    if (!link.ConnectAddress(address)) {
      dlg.MessageBox(Text(msg::kPrintConnectFailed), "Error", dk::Icon::Stop);
      return;
    }
    dlg.UpdateData(true);
    if (dlg.m_content.empty()) {
      dlg.MessageBox(Text(msg::kEnterContent), Text(msg::kPromptCaption), dk::Icon::Exclamation);
      return;
    }
    // A job that does not go out whole (the printer hung up, or took nothing for 5 s) ends the
    // print: the next repeat would otherwise follow a cut-off job. Never a SIGPIPE.
    for (std::int32_t i = 0, jobs = JobsToSend(dlg); i < jobs; ++i) {
      if (!link.Send(job.data(), job.size())) {
        ShowSendFailed(dlg);
        return;
      }
      Sleep(kAfterJobMs);
    }
  }
  Sleep(kAfterPrintMs);
}

void PrintByPort(CPosDlg& dlg, const Bytes& job) {
  const bool serial = dlg.m_portKind == PortKind::Com;
  CPortLink link;
  if (!link.Open(serial ? dlg.m_comName : dlg.m_lptName,
                 serial ? CPortLink::kComKinds : CPortLink::kLptKinds)) {
    ShowConnectFailed(dlg);
    return;
  }
  // A parallel port has no line settings; a serial one gets the rate and 8N1.
  if (serial && !link.SetBaudRate(dlg.m_baudRate)) {
    ShowConnectFailed(dlg);
    return;
  }
  for (std::int32_t i = 0, jobs = JobsToSend(dlg); i < jobs; ++i) {
    if (!link.Write(job.data(), job.size())) {
      ShowSendFailed(dlg);
      return;
    }
    Sleep(kAfterJobMs);
  }
  Sleep(kAfterPrintMs);
}

// The window keeps this link open between prints; a device change closes it when the printer
// has gone, and so does a failed write, so the next print opens it afresh.
void PrintByUsb(CPosDlg& dlg, const Bytes& job) {
  if (!dlg.m_usbLink.IsOpen() && !dlg.m_usbLink.Open()) {
    ShowConnectFailed(dlg);
    return;
  }
  for (std::int32_t i = 0, jobs = JobsToSend(dlg); i < jobs; ++i) {
    if (!dlg.m_usbLink.Write(job.data(), job.size())) {
      ShowSendFailed(dlg);
      return;
    }
    Sleep(kAfterJobMs);
  }
  Sleep(kAfterPrintMs);
}

}  // namespace

void CPosDlg::OnPrint() {
  // A failed range check has shown its message; the print goes on with the members as they are.
  UpdateData(true);
  const Bytes text = platform::ToGbk(m_content);
  const Bytes job =
      BuildTextPrintCommand(IsDlgButtonChecked(IDC_HEX) == 1 ? ParseHexText(text) : text);
  switch (m_portKind) {
    case PortKind::Enet:
      PrintByNetwork(*this, job);
      break;
    case PortKind::Com:
    case PortKind::Lpt:
      PrintByPort(*this, job);
      break;
    case PortKind::Usb:
      PrintByUsb(*this, job);
      break;
  }
}

void CPosDlg::OnContentChange() {
  if (IsDlgButtonChecked(IDC_HEX) != 1) return;
  UpdateData(true);
  const std::optional<std::size_t> bad = FindInvalidHexChar(platform::ToGbk(m_content));
  if (!bad) return;
  MessageBox(Text(msg::kEnterHexDigit), "WARNING", dk::Icon::Exclamation);
  // The text is unchanged, so putting it back into the edit raises no new change.
  UpdateData(false);
  // The check counts GBK bytes (a Chinese character is two); the edit counts characters.
  const int at = static_cast<int>(platform::GbkOffsetToCharIndex(m_content, *bad));
  EditSetSel(IDC_CONTENT, at, at + 1);
}
