// The printer ports this computer has: its serial lines with a device behind them, its parallel
// printer ports and the USB printers the kernel's printer driver holds, each with the group whose
// members may open it.
#pragma once

#include <string>
#include <vector>

namespace tillora::cli {

struct PortEntry {
  std::string kind;         // "com", "lpt", "usb"
  std::string port;         // what --port takes: "com:COM1", "lpt:LPT1", "com:/dev/ttyUSB0", "usb"
  std::string node;         // the device node
  std::string group;        // who may open it ("dialout", "lp"); empty when the node cannot be read
  bool groupOpens = false;  // the group may read and write it
  bool everyoneOpens = false;  // everyone may
};

// In the order com, lpt, usb, each in natural order of the node names.
std::vector<PortEntry> ListPorts();

}  // namespace tillora::cli
