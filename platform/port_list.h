// The ports of this computer a printer can hang on: real serial lines, parallel printer ports and
// USB printer nodes, as sysfs files them (under the roots of CurrentDeviceRoots), with the group
// that owns each node, which is the group a user must be in to open it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class PortListKind { Serial, PseudoTerminal, Parallel, UsbPrinter };

struct ListedPort {
  PortListKind kind = PortListKind::Serial;
  std::string name;      // "ttyS0", "ttyUSB0", "pts/3", "lp0"
  std::string node;      // "/dev/ttyS0", "/dev/pts/3", "/dev/usb/lp0"
  std::string group;     // owner group of the node ("dialout", "lp"); empty when it has no node
  bool mayOpen = false;  // this process may open the node for writing now
};

// Serial lines (ttys with a device behind them; no virtual console, no /dev/console), then the
// pseudo-terminals open now (<dev>/pts/N; sysfs files none of them, and ptmx is the multiplexer,
// no line), then parallel printer ports, then USB printer nodes, each in natural order of the
// names. A class the kernel does not have is no error; nothing (with *error) when sysfs cannot be
// read at all.
std::optional<std::vector<ListedPort>> ListPrinterPorts(std::string* error);

// "serial", "pseudo-terminal", "parallel", "usb-printer"
const char* PortListKindName(PortListKind kind);

}  // namespace platform
