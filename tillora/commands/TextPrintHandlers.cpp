// The Print button and the content box: the typed text (or its hexadecimal bytes) printed as
// often as the repeat count says, over the chosen port; while HEX is ticked every change of the
// content is checked.
#include <cstdint>
#include <optional>
#include <string>

#include "dialogkit/ipaddress.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "tillora/commands/DeliverCommand.h"
#include "tillora/links/OpenAndWrite.h"
#include "tillora/protocol/TextPrint.h"
#include "tillora/resources/ids.h"
#include "tillora/resources/messages.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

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

void ShowOpenFailed(CPosDlg& dlg) {
  if (dlg.m_portKind == PortKind::Enet)
    dlg.MessageBox(Text(msg::kPrintConnectFailed), "Error", dk::Icon::Stop);
  else
    dlg.MessageBox(Text(msg::kConnectFailed), "Error", dk::Icon::Stop);
}

// On the network the content is checked once the connection is made, and a blank one ends the
// print there; off the network a blank content still sends the bare job.
bool ContentGiven(CPosDlg& dlg) {
  dlg.UpdateData(true);
  if (!dlg.m_content.empty()) return true;
  dlg.MessageBox(Text(msg::kEnterContent), Text(msg::kPromptCaption), dk::Icon::Exclamation);
  return false;
}

// A job that does not go out whole (the printer hung up, or took nothing for the link's deadline)
// ends the print: the next repeat would otherwise follow a cut-off job. Never a SIGPIPE. On USB
// the window keeps its link open between prints; a device change closes it when the printer has
// gone, and so does a failed write, so the next print opens it afresh.
void PrintJob(CPosDlg& dlg, const Bytes& job) {
  std::uint32_t address = 0;
  if (dlg.m_portKind == PortKind::Enet) {
    dlg.IpCtrl(IDC_PRINTER_IP).GetAddress(&address);
    if (address == 0) {
      dlg.MessageBox(Text(msg::kEnterValidAddress), "WARNING", dk::Icon::Exclamation);
      return;
    }
  }
  WriteSteps steps{.strings = {job}, .times = JobsToSend(dlg), .afterEachMs = kAfterJobMs};
  if (dlg.m_portKind == PortKind::Enet) steps.whenOpen = [&] { return ContentGiven(dlg); };
  steps.beforeClose = [&](LinkResult result) {
    if (result == LinkResult::NotOpened) ShowOpenFailed(dlg);
    if (result == LinkResult::WriteFailed) ShowSendFailed(dlg);
    // Off the network the printer is given its time before the port is released.
    if (result == LinkResult::Written && dlg.m_portKind != PortKind::Enet) Sleep(kAfterPrintMs);
  };
  const LinkResult result =
      OpenAndWrite(ChosenPort(dlg, address), dlg.m_usbLink, KeptUsb::Always, steps);
  if (result == LinkResult::Written && dlg.m_portKind == PortKind::Enet) Sleep(kAfterPrintMs);
}

}  // namespace

void CPosDlg::OnPrint() {
  // A failed range check has shown its message; the print goes on with the members as they are.
  UpdateData(true);
  const Bytes text = platform::ToGbk(m_content);
  const Bytes job =
      BuildTextPrintCommand(IsDlgButtonChecked(IDC_HEX) == 1 ? ParseHexText(text) : text);
  PrintJob(*this, job);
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

}  // namespace tillora
