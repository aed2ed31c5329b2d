// Connect and disconnect: the chosen serial port, or the first USB printer.
#include <utility>

#include "platform/usb_sysfs.h"
#include "quellin/links/LinkIo.h"
#include "quellin/procedures/LinkSteps.h"
#include "quellin/procedures/Messages.h"
#include "quellin/protocol/BaudRate.h"

namespace quellin {

namespace {

// Both write time-outs at their largest 16-bit value: a write of n bytes may take
// 65535 * (n + 1) ms before it is given up.
constexpr std::uint32_t kTimeoutMs = 65535;
constexpr CommTimeouts kWriteTimeouts{kTimeoutMs, kTimeoutMs};

// The USB printing-class devices are the printer driver's usbmisc "lp" devices; a machine
// without that driver loaded has none. False with nothing open when none can be had.
bool OpenUsb(LinkState& link, ModuleReport& report) {
  std::string reason;
  auto printers = platform::ListUsbPrinterClassDevices(&reason);
  if (!printers) {  // the device list cannot be read: the window says nothing
    report.Tell(MakeNotice("", Severity::Plain, std::move(reason)));
    return false;
  }
  if (printers->empty()) {
    report.Tell(MakeNotice(kNoUsbDeviceText, Severity::Plain));
    return false;
  }
  const platform::UsbPrinterClassDevice& first = printers->front();
  // A device whose hardware identifier cannot be read is not taken, and the window says nothing.
  if (first.hardwareId.empty()) {
    report.Tell(MakeNotice("", Severity::Plain, first.node + ": no hardware identifier"));
    return false;
  }
  // Found but not openable: still connected, with the invalid-handle value, and the commands
  // find out. The window says nothing here.
  link.handle = OpenPrinterNode(first.node, &reason);
  if (link.handle.IsInvalid()) report.Tell(MakeNotice("", Severity::Plain, std::move(reason)));
  return true;
}

bool OpenSerial(LinkState& link, const PortChoice& port, ModuleReport& report) {
  std::string reason;
  link.handle = OpenSerialPort(port.name, &reason);
  if (!link.handle.IsOpen()) {
    report.Tell(MakeNotice(kPortFailedText, Severity::Plain, std::move(reason)));
    link.handle.Close();
    return false;
  }
  // 8N1 at the chosen rate; output waits for CTS; RTS held on, DTR held off. Output never waits
  // for DSR (Linux has no such flow control). The port keeps every other setting it had
  // (software flow control, special characters). The result is not looked at: a port that
  // refuses a setting is still used as it is.
  platform::SerialLine line;
  line.baud = port.baud;
  line.rtsCtsFlow = true;
  line.rts = true;
  line.dtr = false;
  ApplyLineSettings(link.handle, line);
  return true;
}

}  // namespace

Notice MakeNotice(const char* text, Severity severity, std::string reason) {
  return Notice{text, kProgramName, severity, std::move(reason)};
}

PortChoice PortChoiceFromTexts(std::string_view portText, std::string_view baudText) {
  PortChoice port;
  port.usb = portText == "USB";  // exact: "usb" is a serial device name like any other
  port.name = std::string(portText);
  port.baud = BaudRateFromText(baudText);
  return port;
}

bool RateFits(const PortChoice& port, ModuleReport& report) {
  if (port.usb || IsListedBaudRate(port.baud)) return true;
  report.Tell(MakeNotice(kBaudRateRefusedText, Severity::Plain));
  return false;
}

LinkView ConnectLink(LinkState& link, const PortChoice& port, ModuleReport& report) {
  if (!RateFits(port, report)) return LinkView::Disconnected;
  if (!link.handle.IsZero()) link.handle.Close();
  if (port.usb ? !OpenUsb(link, report) : !OpenSerial(link, port, report))
    return LinkView::Disconnected;

  // Linux has no setting for the driver queues' sizes (a tty's buffers are the kernel's own), so
  // none is made.
  link.handle.SetTimeouts(kWriteTimeouts);
  PurgeLink(link.handle);  // result not looked at: a device without buffers to purge still counts
  LinkView view = LinkView::ConnectedSerial;
  if (port.usb)
    view = link.handle.IsInvalid() ? LinkView::ConnectedUsbOpenFailed : LinkView::ConnectedUsb;
  report.LinkChanged(view);
  link.connected = true;
  return view;
}

void DisconnectLink(LinkState& link, ModuleReport& report) {
  link.connected = false;
  report.LinkChanged(LinkView::Disconnected);
  link.handle.Close();
}

void ReopenLink(LinkState& link, const PortChoice& port, ModuleReport& report) {
  for (int press = 0; press < 2; ++press) {
    if (link.connected)
      DisconnectLink(link, report);
    else
      ConnectLink(link, port, report);
  }
}

LinkView Connect(LinkState& link, const PortChoice& port, ModuleReport& report) {
  BusyScope busy(report);
  return ConnectLink(link, port, report);
}

void Disconnect(LinkState& link, ModuleReport& report) {
  BusyScope busy(report);
  DisconnectLink(link, report);
}

}  // namespace quellin
