// The Traditional Chinese test page: built with the local date and time and written in one write
// over a fresh link of the chosen port kind. It shows no message on any path.
#include "tillora/protocol/TestPage.h"

#include "dialogkit/ipaddress.h"
#include "platform/clock.h"
#include "tillora/links/NetLink.h"
#include "tillora/links/PortLink.h"
#include "tillora/links/UsbLink.h"
#include "tillora/shell/PosDlg.h"

namespace {

constexpr int kPrinterAddress = 1003;

// Each link tells its failures only by results; nothing here is reported. A link that did not
// connect or open refuses the write by itself, so the page is then simply not printed.
void SendSilently(CPosDlg& dlg, const Bytes& page) {
  switch (dlg.m_portKind) {
    case Enet: {
      std::uint32_t address = 0;
      if (dlg.IpCtrl(kPrinterAddress).GetAddress(&address) == 0) return;
      CNetLink link;
      link.ConnectAddress(address);
      link.Send(page.data(), page.size());
      return;
    }
    case Com: {
      CPortLink link;
      link.Open(dlg.m_comName);
      if (link.SetBaudRate(dlg.m_baudRate)) link.Write(page.data(), page.size());
      return;
    }
    case Lpt: {
      CPortLink link;
      link.Open(dlg.m_lptName);
      link.Write(page.data(), page.size());
      return;
    }
    case Usb: {
      CUsbLink link;
      link.Open();
      link.Write(page.data(), page.size());
      return;
    }
  }
}

}  // namespace

void CPosDlg::OnTraditionalChineseTest() {
  // The window's fields are not exchanged: the port and address are used as the window holds them.
  const platform::LocalTime now = platform::CurrentClock().Now();
  const Bytes page = BuildTestPage(now.year, now.month, now.day, now.hour, now.minute, now.second);
  SendSilently(*this, page);
}
