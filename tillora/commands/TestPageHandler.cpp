// The Traditional Chinese test page: built with the local date and time and written in one write
// over a fresh link of the chosen port kind (on USB through the window's kept link while it is
// open). It shows no message for a link that cannot be made; a page that went out only in part
// is reported, as the printer then holds a cut-off page.
#include "dialogkit/ipaddress.h"
#include "platform/clock.h"
#include "tillora/commands/DeliverCommand.h"
#include "tillora/links/OpenAndWrite.h"
#include "tillora/protocol/TestPage.h"
#include "tillora/resources/ids.h"
#include "tillora/resources/messages.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

namespace {

// A link that did not connect or open is not reported: the page is then simply not printed.
LinkResult SendPage(CPosDlg& dlg, const Bytes& page) {
  std::uint32_t address = 0;
  if (dlg.m_portKind == PortKind::Enet && dlg.IpCtrl(IDC_PRINTER_IP).GetAddress(&address) == 0)
    return LinkResult::NotOpened;
  return OpenAndWrite(ChosenPort(dlg, address), dlg.m_usbLink, KeptUsb::IfOpen,
                      {.strings = {page}});
}

}  // namespace

void CPosDlg::OnTraditionalChineseTest() {
  // The window's fields are not exchanged: the port and address are used as the window holds them.
  const platform::LocalTime now = platform::CurrentClock().Now();
  const Bytes page = BuildTestPage(now.year, now.month, now.day, now.hour, now.minute, now.second);
  if (SendPage(*this, page) == LinkResult::WriteFailed) ShowSendFailed(*this);
}

}  // namespace tillora
