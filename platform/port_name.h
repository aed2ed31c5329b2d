// Windows-style port names to Linux device paths. Pure: no file is touched.
//
//   "COMn"   -> /dev/ttyS(n-1)   n = 1..9999, plain decimal without a leading zero
//   "LPTn"   -> /dev/lp(n-1)     same rule for n
//   "/path"  -> the path as typed (e.g. /dev/ttyUSB0, /dev/serial/by-id/...)
//   anything else -> /dev/NAME   (so "ttyUSB0" or "usb/lp0" work)
//
// The prefixes are upper case and compared byte for byte: "com1" is not a COM name and maps to
// /dev/com1. A prefix without a proper number is an ordinary name too: "COM", "COM0", "COMx",
// "COM01" map to /dev/COM, /dev/COM0, /dev/COMx, /dev/COM01, which do not exist on Linux, so
// opening them fails as opening an unknown port should. The empty name maps to "/dev/", a
// directory, which no port open accepts.
#pragma once

#include <string>

namespace platform {

std::string PortDevicePath(const std::string& name);

}  // namespace platform
