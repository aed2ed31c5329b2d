/*
 * Turns the platform's list of printer ports into entries whose port text can be given back to
 * --port. Kernel names count from 0 and the COM and LPT names from 1, so a recognised number goes
 * up by one; any other serial or parallel name falls back to its device node. The order of the
 * platform's list is kept.
 */
#include "tillora/cli/Ports.h"

#include "platform/fs.h"
#include "platform/port_list.h"
#include "platform/usb_sysfs.h"

namespace tillora::cli {

namespace {

// "ttyS3" -> 3, "lp0" -> 0 for the window's COMn/LPTn names; nothing for any other name.
std::optional<unsigned> NumberAfter(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
    return std::nullopt;
  unsigned n = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    // Checked before the multiplication: n is at most 100000 there, so the result stays at or
    // below 1000009 and cannot wrap.
    if (name[i] < '0' || name[i] > '9' || n > 100000) return std::nullopt;
    n = n * 10 + static_cast<unsigned>(name[i] - '0');
  }
  return n;
}

}  // namespace

std::optional<std::vector<PortEntry>> ListPorts(std::string* error) {
  const auto listed = platform::ListPrinterPorts(error);
  if (!listed) return std::nullopt;
  std::vector<PortEntry> out;
  for (const platform::ListedPort& p : *listed) {
    PortEntry e;
    e.node = p.node;
    e.group = p.group;
    e.mayOpen = p.mayOpen;
    switch (p.kind) {
      case platform::PortListKind::Serial: {
        const auto n = NumberAfter(p.name, "ttyS");
        e.kind = "com";
        // ttyS0 becomes com:COM1; ttyUSB0 has another prefix and goes by its node.
        e.port = n ? "com:COM" + std::to_string(*n + 1) : "com:" + p.node;
        break;
      }
      case platform::PortListKind::PseudoTerminal:
        // Opened as a serial line by its path: a virtual printer's end, or another program's.
        e.kind = "pty";
        e.port = "com:" + p.node;
        break;
      case platform::PortListKind::Parallel: {
        const auto n = NumberAfter(p.name, "lp");
        e.kind = "lpt";
        e.port = n ? "lpt:LPT" + std::to_string(*n + 1) : "lpt:" + p.node;
        break;
      }
      case platform::PortListKind::UsbPrinter:
        e.kind = "usb";
        e.port = "usb";
        break;
    }
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace tillora::cli
