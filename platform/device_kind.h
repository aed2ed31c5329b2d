// What kind of device a character device node is, as the kernel files it: the subsystem under
// <sysfs>/dev/char/MAJOR:MINOR (the sysfs root of CurrentDeviceRoots, so tests can fake it).
// A port is opened only when its node is of a kind the port can be: opening some devices acts
// before any byte is written (a watchdog arms on open), and others take bytes as commands
// (/dev/kmsg, /dev/mem).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform {

// Bits of the kinds a port accepts.
enum DeviceKind : unsigned {
  // A real serial line: subsystem "tty" with a device behind it (ttyS, ttyUSB, ttyACM, ...), or a
  // pty slave. Virtual consoles, /dev/tty, /dev/console and /dev/ptmx are ttys without a device.
  kSerialTty = 1u << 0,
  kParallelPrinter = 1u << 1,  // subsystem "printer": the lp driver's /dev/lpN
  kUsbPrinter = 1u << 2,       // subsystem "usbmisc", named lpN: the USB printer driver's node
  kAnyCharDevice = ~0u,
};

struct CharDeviceClass {
  std::string subsystem;   // "tty", "printer", "usbmisc", "mem", ...
  std::string name;        // "ttyS0", "lp0", ...
  bool hasDevice = false;  // a "device" link: hardware (or a platform device) behind the node
};

// The subsystem and name the kernel gives the device; nothing when sysfs has no entry for it.
std::optional<CharDeviceClass> ClassifyCharDevice(dev_t device);

// Whether the device is of one of the kinds. Unix98 pty slaves (majors 136-143, fixed by the
// kernel) are registered without a sysfs entry; they count as serial lines however sysfs files
// them.
bool IsCharDeviceOfKind(dev_t device, unsigned kinds, std::string* error);

}  // namespace platform
