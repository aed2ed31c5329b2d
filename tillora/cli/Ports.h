// The printer ports this computer has, as --port names them: its serial lines with a device
// behind them, the pseudo-terminals open now, its parallel printer ports and the USB printers the
// kernel's printer driver holds, each with the group whose members may open it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tillora::cli {

struct PortEntry {
  std::string kind;      // "com", "pty" (a pseudo-terminal, taken as a COM port), "lpt", "usb"
  std::string port;      // what --port takes: "com:COM1", "lpt:LPT1", "com:/dev/pts/3", "usb"
  std::string node;      // the device node
  std::string group;     // who may open it ("dialout", "lp"); empty when the node is missing
  bool mayOpen = false;  // this user may open it now
};

// In the order com, pty, lpt, usb, each in natural order of the names; nothing (with *error) when
// the system's device classes cannot be read.
std::optional<std::vector<PortEntry>> ListPorts(std::string* error);

}  // namespace tillora::cli
