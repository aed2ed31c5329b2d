#include "platform/port_list.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/fs.h"
#include "platform/natural_order.h"
#include "platform/usb_sysfs.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string GroupName(gid_t gid) {
  std::vector<char> buffer(4096);
  group entry{};
  group* found = nullptr;
  if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return std::to_string(gid);
  return found->gr_name;
}

// The names under <sysfs>/class/CLASS that pass keep, in natural order; none when the class is
// missing.
template <typename Keep>
std::vector<std::string> ClassMembers(const std::string& cls, Keep keep) {
  std::vector<std::string> names;
  std::error_code ec;
  const fs::path dir = fs::path(CurrentDeviceRoots().sysfs) / "class" / cls;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (keep(it->path())) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
  return names;
}

ListedPort Describe(PortListKind kind, const std::string& name, const fs::path& node) {
  ListedPort port;
  port.kind = kind;
  port.name = name;
  port.node = node.string();
  struct stat st {};
  if (stat(port.node.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) {
    port.group = GroupName(st.st_gid);
    port.mayOpen = access(port.node.c_str(), W_OK) == 0;
  }
  return port;
}

// The slaves of the pty multiplexer: majors 136-143 (UNIX98_PTY_SLAVE_MAJOR and the seven after
// it).
bool IsPtySlave(const fs::path& node) {
  struct stat st {};
  return stat(node.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 &&
         major(st.st_rdev) <= 143;
}

// The open pseudo-terminals: devpts holds a node for each pty while some program holds it, named
// by its number, beside ptmx.
std::vector<std::string> OpenPtys(const fs::path& dev) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dev / "pts", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    if (IsPtySlave(it->path())) names.push_back(name);
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
  return names;
}

}  // namespace

std::optional<std::vector<ListedPort>> ListPrinterPorts(std::string* error) {
  std::error_code ec;
  const fs::path classDir = fs::path(CurrentDeviceRoots().sysfs) / "class";
  if (!fs::is_directory(classDir, ec)) {
    if (error) *error = classDir.string() + ": no device classes";
    return std::nullopt;
  }
  const fs::path dev = CurrentDeviceRoots().dev;
  std::vector<ListedPort> ports;
  // A tty with a "device" link has a line behind it; consoles and /dev/tty have none. The serial
  // driver registers its lines whether a UART answered or not; port type 0 is none.
  for (const std::string& name : ClassMembers("tty", [](const fs::path& p) {
         std::error_code e;
         return fs::exists(p / "device", e) &&
                ReadAttribute((p / "type").string()).value_or("") != "0";
       }))
    ports.push_back(Describe(PortListKind::Serial, name, dev / name));
  for (const std::string& number : OpenPtys(dev))
    ports.push_back(Describe(PortListKind::PseudoTerminal, "pts/" + number, dev / "pts" / number));
  for (const std::string& name : ClassMembers("printer", [](const fs::path&) { return true; }))
    ports.push_back(Describe(PortListKind::Parallel, name, dev / name));
  for (const std::string& name : ClassMembers(
           "usbmisc", [](const fs::path& p) { return p.filename().string().rfind("lp", 0) == 0; }))
    ports.push_back(Describe(PortListKind::UsbPrinter, name, dev / "usb" / name));
  return ports;
}

const char* PortListKindName(PortListKind kind) {
  switch (kind) {
    case PortListKind::Serial:
      return "serial";
    case PortListKind::PseudoTerminal:
      return "pseudo-terminal";
    case PortListKind::Parallel:
      return "parallel";
    case PortListKind::UsbPrinter:
      return "usb-printer";
  }
  return "?";
}

}  // namespace platform
