#include "tillora/cli/Ports.h"

#include <algorithm>
#include <optional>

#include "platform/device_kind.h"
#include "platform/device_node.h"
#include "platform/fs.h"
#include "platform/natural_order.h"
#include "platform/usb_sysfs.h"

namespace tillora::cli {

namespace {

std::vector<std::string> SortedNames(const std::string& dir) {
  std::vector<std::string> names =
      platform::ListDirectory(dir).value_or(std::vector<std::string>{});
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return platform::NaturalLess(a, b); });
  return names;
}

// "ttyS3" -> 3, "lp0" -> 0 for the window's COMn/LPTn names; nothing for any other name.
std::optional<unsigned> NumberAfter(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
    return std::nullopt;
  unsigned n = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 100000) return std::nullopt;
    n = n * 10 + static_cast<unsigned>(name[i] - '0');
  }
  return n;
}

void Add(std::vector<PortEntry>& out, std::string kind, std::string port, std::string node) {
  PortEntry e;
  e.kind = std::move(kind);
  e.port = std::move(port);
  e.node = std::move(node);
  if (const auto access = platform::DeviceNodeAccess(e.node)) {
    e.group = access->group;
    e.groupOpens = access->groupReadWrite;
    e.everyoneOpens = access->everyoneReadWrite;
  }
  out.push_back(std::move(e));
}

}  // namespace

std::vector<PortEntry> ListPorts() {
  const platform::DeviceRoots& roots = platform::CurrentDeviceRoots();
  std::vector<PortEntry> out;
  // Serial lines: a tty with a device behind it (virtual consoles, /dev/console and /dev/tty have
  // none); a serial driver's line without a UART found (type 0) is no port either.
  const std::string ttys = roots.sysfs + "/class/tty";
  for (const std::string& name : SortedNames(ttys)) {
    if (!platform::IsDirectory(ttys + "/" + name + "/device")) continue;
    if (platform::ReadAttribute(ttys + "/" + name + "/type").value_or("") == "0") continue;
    const std::string node = roots.dev + "/" + name;
    if (!platform::IsDeviceNodeOfKind(node, platform::kSerialTty, nullptr)) continue;
    const auto n = NumberAfter(name, "ttyS");
    Add(out, "com", n ? "com:COM" + std::to_string(*n + 1) : "com:" + node, node);
  }
  // Parallel printer ports of the lp driver.
  const std::string printers = roots.sysfs + "/class/printer";
  for (const std::string& name : SortedNames(printers)) {
    const std::string node = roots.dev + "/" + name;
    if (!platform::IsDeviceNodeOfKind(node, platform::kParallelPrinter, nullptr)) continue;
    const auto n = NumberAfter(name, "lp");
    Add(out, "lpt", n ? "lpt:LPT" + std::to_string(*n + 1) : "lpt:" + node, node);
  }
  // USB printers of the printer class driver.
  if (const auto usb = platform::ListUsbPrinterClassDevices(nullptr)) {
    for (const platform::UsbPrinterClassDevice& d : *usb) Add(out, "usb", "usb", d.node);
  }
  return out;
}

}  // namespace tillora::cli
