/*
 * Turns sysfs directories into sorted lists of USB devices and of printer-class devices. One walk
 * starts at the devices and looks down through their interfaces for a printer node; the other
 * starts at the printer entries and climbs to the device for its identifiers. Both build their
 * paths from the shared roots at call time, so roots set later affect only later calls.
 */
#include "platform/usb_sysfs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/fs.h"
#include "platform/natural_order.h"

namespace platform {
namespace {

DeviceRoots g_roots;

// Takes one to four hex digits and nothing else, so a "0x" prefix or a stray space gives no value
// and 16 bits cannot overflow. "067b" runs through 0, 6, 103 and 1659.
std::optional<std::uint16_t> ReadHex16(const std::string& path) {
  auto text = ReadAttribute(path, 64);
  if (!text || text->empty() || text->size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char c : *text) {
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
    value = value * 16 + digit;
  }
  return static_cast<std::uint16_t>(value);
}

std::string Hex4(std::uint16_t value, bool upper) {
  char text[8];
  std::snprintf(text, sizeof text, upper ? "%04X" : "%04x", static_cast<unsigned>(value));
  return text;
}

void SortNatural(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
}

// A bare "lp" is refused; what follows the prefix is not checked to be a number.
bool IsPrinterName(const std::string& name) {
  return name.size() > 2 && name.compare(0, 2, "lp") == 0;
}

// The first "usbmisc/lp*" under the device's interfaces, as a node under the dev root.
std::string PrinterNode(const std::string& deviceDir, const std::string& sysName) {
  auto entries = ListDirectory(deviceDir);
  if (!entries) return "";
  // The colon keeps out child devices behind a hub: for "1-1", "1-1:1.0" matches and "1-1.2" does
  // not.
  std::vector<std::string> interfaces;
  for (const auto& e : *entries)
    if (e.rfind(sysName + ":", 0) == 0) interfaces.push_back(e);
  SortNatural(interfaces);
  for (const auto& iface : interfaces) {
    auto misc = ListDirectory(deviceDir + "/" + iface + "/usbmisc");
    // An interface without a readable usbmisc directory offers no printer node; the next one is
    // tried.
    if (!misc) continue;
    std::vector<std::string> printers;
    for (const auto& m : *misc)
      if (IsPrinterName(m)) printers.push_back(m);
    // Natural order puts "lp2" before "lp10", so the front is the lowest number.
    SortNatural(printers);
    if (!printers.empty()) return g_roots.dev + "/usb/" + printers.front();
  }
  return "";
}

}  // namespace

const DeviceRoots& CurrentDeviceRoots() {
  return g_roots;
}
void SetDeviceRoots(const DeviceRoots& roots) {
  g_roots = roots;
}

std::string UsbInterfacePath(std::uint16_t vendorId, std::uint16_t productId,
                             const std::string& instance) {
  return "\\\\?\\usb#vid_" + Hex4(vendorId, false) + "&pid_" + Hex4(productId, false) + "#" +
         instance + "#{a5dcbf10-6530-11d2-901f-00c04fb951ed}";
}

std::optional<std::vector<UsbDevice>> ListUsbDevices(std::string* error) {
  const std::string dir = g_roots.sysfs + "/bus/usb/devices";
  int err = 0;
  auto names = ListDirectory(dir, &err);
  if (!names) {
    if (err == ENOENT) return std::vector<UsbDevice>{};  // no USB on this machine
    if (error) *error = dir + ": " + std::strerror(err);
    return std::nullopt;
  }
  SortNatural(*names);
  std::vector<UsbDevice> devices;
  for (const auto& name : *names) {
    if (name.find(':') != std::string::npos || name.rfind("usb", 0) == 0) continue;
    const std::string path = dir + "/" + name;
    UsbDevice d;
    auto vendor = ReadHex16(path + "/idVendor");
    auto product = ReadHex16(path + "/idProduct");
    if (!vendor || !product) continue;  // not a device directory
    d.sysName = name;
    d.vendorId = *vendor;
    d.productId = *product;
    d.serial = ReadAttribute(path + "/serial").value_or("");
    auto bus = ReadAttribute(path + "/busnum", 16);
    auto num = ReadAttribute(path + "/devnum", 16);
    // Half an address is not kept: bus "1" and device "5" give "1:5", and either one missing
    // leaves it empty.
    if (bus && num) d.address = *bus + ":" + *num;
    // Without a serial the path follows the port the device sits in, so it changes when the device
    // is moved.
    d.interfacePath = UsbInterfacePath(d.vendorId, d.productId, d.serial.empty() ? name : d.serial);
    d.printerNode = PrinterNode(path, name);
    devices.push_back(std::move(d));
  }
  return devices;
}

std::optional<std::vector<UsbPrinterClassDevice>> ListUsbPrinterClassDevices(std::string* error) {
  const std::string dir = g_roots.sysfs + "/class/usbmisc";
  int err = 0;
  auto names = ListDirectory(dir, &err);
  if (!names) {
    if (err == ENOENT) return std::vector<UsbPrinterClassDevice>{};  // no printer driver
    if (error) *error = dir + ": " + std::strerror(err);
    return std::nullopt;
  }
  std::vector<std::string> printers;
  for (const auto& n : *names)
    if (IsPrinterName(n)) printers.push_back(n);
  SortNatural(printers);
  std::vector<UsbPrinterClassDevice> result;
  for (const auto& name : printers) {
    UsbPrinterClassDevice p;
    p.name = name;
    p.node = g_roots.dev + "/usb/" + name;
    // class/usbmisc/lpN resolves to <device>/<interface>/usbmisc/lpN.
    if (auto real = CanonicalPath(dir + "/" + name)) {
      // Three steps up from lp0: usbmisc, the interface, then the device, which holds the
      // identifier files.
      const std::string device = *real + "/../../..";
      auto vendor = ReadHex16(device + "/idVendor");
      auto product = ReadHex16(device + "/idProduct");
      auto revision = ReadHex16(device + "/bcdDevice");
      // All three or none: a printer with an unreadable identifier is still listed, but its empty
      // hardwareId makes OpenUsb refuse it.
      if (vendor && product && revision)
        p.hardwareId = "USB\\VID_" + Hex4(*vendor, true) + "&PID_" + Hex4(*product, true) +
                       "&REV_" + Hex4(*revision, true);
    }
    result.push_back(std::move(p));
  }
  return result;
}

}  // namespace platform
