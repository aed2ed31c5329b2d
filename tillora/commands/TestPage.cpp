// The Traditional Chinese test page: built with the local date and time and written in one write
// over a fresh link of the chosen port kind (on USB through the window's kept link while it is
// open). It shows no message for a link that cannot be made; a page that went out only in part
// is reported, as the printer then holds a cut-off page.
#include "tillora/protocol/TestPage.h"

#include "dialogkit/ipaddress.h"
#include "platform/clock.h"
#include "tillora/links/NetLink.h"
#include "tillora/links/PortLink.h"
#include "tillora/links/UsbLink.h"
#include "tillora/resources/ids.h"
#include "tillora/resources/messages.h"
#include "tillora/window/PosDlg.h"

namespace {

enum class Sent { Whole, Failed, NoLink };

// A link that did not connect or open is not reported: the page is then simply not printed.
Sent SendPage(CPosDlg& dlg, const Bytes& page) {
  const auto result = [](bool linked, bool written) {
    if (!linked) return Sent::NoLink;
    return written ? Sent::Whole : Sent::Failed;
  };
  switch (dlg.m_portKind) {
    case PortKind::Enet: {
      std::uint32_t address = 0;
      if (dlg.IpCtrl(IDC_PRINTER_IP).GetAddress(&address) == 0) return Sent::NoLink;
      CNetLink link;
      const bool linked = link.ConnectAddress(address);
      return result(linked, linked && link.Send(page.data(), page.size()));
    }
    case PortKind::Com: {
      CPortLink link;
      link.Open(dlg.m_comName, CPortLink::kComKinds);
      const bool linked = link.SetBaudRate(dlg.m_baudRate);
      return result(linked, linked && link.Write(page.data(), page.size()));
    }
    case PortKind::Lpt: {
      CPortLink link;
      const bool linked = link.Open(dlg.m_lptName, CPortLink::kLptKinds);
      return result(linked, linked && link.Write(page.data(), page.size()));
    }
    case PortKind::Usb: {
      // The printer driver lets one opener hold the node: the kept text-print link is used while
      // it is open.
      if (dlg.m_usbLink.IsOpen())
        return result(true, dlg.m_usbLink.Write(page.data(), page.size()));
      CUsbLink link;
      const bool linked = link.Open();
      return result(linked, linked && link.Write(page.data(), page.size()));
    }
  }
  return Sent::NoLink;
}

}  // namespace

void CPosDlg::OnTraditionalChineseTest() {
  // The window's fields are not exchanged: the port and address are used as the window holds them.
  const platform::LocalTime now = platform::CurrentClock().Now();
  const Bytes page = BuildTestPage(now.year, now.month, now.day, now.hour, now.minute, now.second);
  if (SendPage(*this, page) == Sent::Failed)
    MessageBox(Text(msg::kSendFailed), "Error", dk::Icon::Stop);
}
