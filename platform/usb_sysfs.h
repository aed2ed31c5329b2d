// USB devices as sysfs lists them, with the names the programs match on.
//
// Devices come from <sysfs>/bus/usb/devices. That directory also lists every interface
// ("1-1:1.0", skipped) and every host controller's root hub ("usb1", skipped: it is the
// controller itself, not something plugged in). The kernel's order is taken to be the natural
// order of the names: bus, then port path ("1-1", "1-1.2", "1-2", "1-10", "2-1"), so a fake tree
// in a test and the real one agree.
//
// Each device gets a Windows-form interface path,
//   \\?\usb#vid_067b&pid_2305#SERIAL#{a5dcbf10-6530-11d2-901f-00c04fb951ed}
// (lower-case hex; the sysfs name stands in for a missing serial), so a match on characters
// 8 to 24 of the path works unchanged. Its printer node is <dev>/usb/lpN for the first
// "usbmisc/lp*" entry among the device's interfaces (the kernel's USB printer class driver).
//
// The roots are process-wide: "/sys" and "/dev" unless a test sets a fake tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DeviceRoots {
  std::string sysfs = "/sys";
  std::string dev = "/dev";
};

const DeviceRoots& CurrentDeviceRoots();
void SetDeviceRoots(const DeviceRoots& roots);  // SetDeviceRoots({}) restores the real ones

struct UsbDevice {
  std::string sysName;  // "1-1.2"
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::string serial;         // empty when the device has none
  std::string address;        // "bus:device number"; new on every plug-in ("" if unknown)
  std::string interfacePath;  // the Windows-form path above
  std::string printerNode;    // <dev>/usb/lpN, or empty when no printer driver holds it
};

// The Windows-form interface path for a device.
std::string UsbInterfacePath(std::uint16_t vendorId, std::uint16_t productId,
                             const std::string& instance);

// The present devices in kernel order. A machine without any USB bus gives an empty list;
// nothing (with *error) when the device directory exists but cannot be read.
std::optional<std::vector<UsbDevice>> ListUsbDevices(std::string* error);

// A device bound to the USB printer class driver.
struct UsbPrinterClassDevice {
  std::string name;        // "lp0"
  std::string node;        // <dev>/usb/lp0
  std::string hardwareId;  // "USB\VID_067B&PID_2305&REV_0300"; empty when unreadable
};

// Every usbmisc "lp*" device in natural order of the names. No usbmisc class at all (no printer
// driver loaded) is an empty list, not an error.
std::optional<std::vector<UsbPrinterClassDevice>> ListUsbPrinterClassDevices(std::string* error);

}  // namespace platform
