// The Connection button: connects to the chosen serial port or to the first USB printer, or
// disconnects. The module commands call it twice in a row to close and reopen the link.
#include "platform/usb_sysfs.h"
#include "quellin/links/LinkIo.h"
#include "quellin/links/LinkState.h"
#include "quellin/protocol/BaudRate.h"
#include "quellin/resources/strings.h"
#include "quellin/resources/templates.h"
#include "quellin/shell/MyDlg.h"
#include "quellin/shell/WindowRules.h"

namespace quellin {

namespace {

// Every time-out of the port at its largest 16-bit value: a write of n bytes may take
// 65535 * (n + 1) ms before it is given up.
constexpr std::uint32_t kTimeoutMs = 65535;

// The driver queues the tool asks for: 1024 bytes each way. Linux has no such setting (a tty's
// buffers are the kernel's own fixed ones: 4 KiB for received bytes, the UART driver's transmit
// ring; a USB printer node has none), so the sizes are recorded here and nothing is called.
[[maybe_unused]] constexpr std::size_t kInputQueueBytes = 1024;
[[maybe_unused]] constexpr std::size_t kOutputQueueBytes = 1024;

}  // namespace

void CMyDlg::OnConnection() {
  UpdateData(true);
  if (g_bConnected) {
    g_bConnected = false;
    ApplyRules(RulesFor(LinkView::Disconnected), true);
    g_hLink.Close();
    return;
  }

  // What the combos show or what was typed into them, not only their list entries.
  const std::string port = GetDlgItemText(IDC_PORT);
  const std::string baud = GetDlgItemText(IDC_BAUD);
  if (!g_hLink.IsZero()) g_hLink.Close();

  const bool usb = port == "USB";  // exact: "usb" is a serial device name like any other
  if (usb ? !OpenUsb() : !OpenSerial(port, baud)) return;

  g_timeouts = {kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs};
  g_hLink.SetTimeouts(g_timeouts);
  SetDlgItemText(IDC_CONNECTION, kDisconnectText);
  PurgeLink(g_hLink);  // result not looked at: a device without buffers to purge still counts
  LinkView view = LinkView::ConnectedSerial;
  if (usb) view = g_hLink.IsInvalid() ? LinkView::ConnectedUsbOpenFailed : LinkView::ConnectedUsb;
  ApplyRules(RulesFor(view), false);  // the USB open has hidden the baud rate already
  g_bConnected = true;
}

bool CMyDlg::OpenUsb() {
  // The USB printing-class devices are the printer driver's usbmisc "lp" devices; a machine
  // without that driver loaded has none.
  auto printers = platform::ListUsbPrinterClassDevices(nullptr);
  if (!printers) return false;  // the device list cannot be read: silent
  if (printers->empty()) {
    MessageBox(kNoUsbDeviceText, kProgramName, dk::Icon::None);
    return false;
  }
  const platform::UsbPrinterClassDevice& first = printers->front();
  // A device whose hardware identifier cannot be read is not taken, and nothing is said.
  const std::string hardwareId = first.hardwareId;
  if (hardwareId.empty()) return false;
  const std::string nodePath = first.node;

  // Found but not openable: the window still goes to its connected state with the
  // invalid-handle value, and the commands find out.
  g_hLink = OpenPrinterNode(nodePath);
  const WindowRules rules = RulesFor(LinkView::ConnectedUsb);
  ShowDlgItem(IDC_BAUD, rules.baudShown);
  ShowDlgItem(IDC_BAUD_LABEL, rules.baudShown);
  return true;
}

bool CMyDlg::OpenSerial(const std::string& port, const std::string& baud) {
  g_hLink = OpenSerialPort(port);
  if (!g_hLink.IsOpen()) {
    MessageBox(kPortFailedText, kProgramName, dk::Icon::None);
    g_hLink.Close();
    return false;
  }
  // 8N1 at the chosen rate; output waits for CTS; RTS held on, DTR held off. Output never waits
  // for DSR (Linux has no such flow control). The port keeps every other setting it had
  // (software flow control, special characters). Results are not looked at: a port that
  // refuses a setting is still used as it is.
  g_dcb.baud = BaudRateFromText(baud);
  g_dcb.rtsCtsFlow = true;
  g_dcb.rts = true;
  g_dcb.dtr = false;
  ApplyLineSettings(g_hLink, g_dcb);
  return true;
}

}  // namespace quellin
