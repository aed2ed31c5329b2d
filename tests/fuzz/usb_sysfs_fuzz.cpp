// The USB readers over a sysfs tree built from the input: device directories with any names and
// any attribute contents, interfaces with printer entries, class links that resolve, dangle or
// loop. Whatever the tree holds, every device with readable IDs is listed once, in natural order,
// with the IDs, serial and paths the files say; printer nodes and hardware IDs keep their forms.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/natural_order.h"
#include "platform/usb_sysfs.h"
#include "tests/fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;

// Removes the scratch tree when the process ends, however many inputs ran.
struct RootCleanup {
  ~RootCleanup() {
    std::error_code ec;
    if (!g_root.empty()) fs::remove_all(g_root, ec);
  }
} g_cleanup;

void Write(const fs::path& p, std::string_view content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

// A file name from the input: characters sysfs names are made of, plus a few that are not.
std::string Name(fuzz::Reader& in, std::string_view prefix) {
  static constexpr char kChars[] = "0123456789-.:ulpbsUx_ #";
  std::string name(prefix);
  for (std::size_t n = 1 + in.Count(7); n > 0; --n) name += kChars[in.Byte() % (sizeof kChars - 1)];
  if (name == "." || name == "..") name += "x";
  return name;
}

// A hexadecimal ID as sysfs shows it, or anything else from the input.
std::string IdText(fuzz::Reader& in) {
  const std::uint8_t how = in.Byte();
  if (how < 0xC0) {
    static constexpr char kHex[] = "0123456789abcdefABCDEF";
    std::string id;
    for (int i = 0; i < 1 + how % 5; ++i) id += kHex[in.Byte() % 22];
    return id + (how & 0x20 ? "\n" : "");
  }
  return in.String(12);
}

// What the reader must make of an ID file's content: 1 to 4 hex digits after trailing line ends
// are removed.
std::optional<std::uint16_t> ExpectedId(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.empty() || text.size() > 4) return std::nullopt;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return static_cast<std::uint16_t>(std::stoul(text, nullptr, 16));
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

struct Expected {
  std::uint16_t vendor = 0, product = 0;
  std::string serial;
  std::set<std::string> printers;  // lp names under the device's own interfaces
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The tree is rebuilt for every input: in memory where the machine has a tmpfs for it.
  std::error_code ec;
  const fs::path base = !getenv("TMPDIR") && fs::is_directory("/dev/shm", ec)
                            ? fs::path("/dev/shm")
                            : fs::temp_directory_path();
  std::string tmpl = (base / "usb-fuzz-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  g_root = tmpl;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::error_code ec;
  fs::remove_all(g_root / "sys", ec);
  fs::remove_all(g_root / "dev", ec);
  const fs::path sys = g_root / "sys", dev = g_root / "dev";
  const fs::path devices = sys / "bus/usb/devices";
  fs::create_directories(devices);
  fs::create_directories(dev / "usb");
  platform::SetDeviceRoots({sys.string(), dev.string()});

  fuzz::Reader in(data, size);
  std::map<std::string, Expected> expected;
  std::vector<fs::path> usbmiscDirs;
  for (std::size_t d = in.Count(6); d > 0; --d) {
    const std::uint8_t kind = in.Byte();
    const std::string name = Name(in, kind & 0x80 ? "usb" : "");
    const fs::path dir = sys / "devices" / name;
    if (fs::exists(dir, ec)) continue;
    fs::create_directories(dir);
    fs::create_directory_symlink(fs::path("../../../devices") / name, devices / name, ec);
    std::optional<std::string> vendor, product, serial;
    if (!(kind & 1)) Write(dir / "idVendor", *(vendor = IdText(in)));
    if (!(kind & 2)) Write(dir / "idProduct", *(product = IdText(in)));
    if (kind & 4) Write(dir / "serial", *(serial = in.String(24)));
    if (kind & 8) Write(dir / "busnum", in.String(4)), Write(dir / "devnum", in.String(4));
    if (kind & 0x10) Write(dir / "bcdDevice", IdText(in));
    Expected e;
    for (std::size_t i = in.Count(2); i > 0; --i) {
      // Interfaces mostly named after the device; sometimes not, and then not the device's.
      const std::string iface = in.Bool() ? name + ":1." + std::to_string(i) : Name(in, "");
      const bool own = iface.rfind(name + ":", 0) == 0;
      const fs::path misc = dir / iface / "usbmisc";
      for (std::size_t k = in.Count(2); k > 0; --k) {
        const std::string lp = Name(in, in.Bool() ? "lp" : "");
        fs::create_directories(misc / lp);
        usbmiscDirs.push_back(misc / lp);
        if (own && lp.size() > 2 && lp.compare(0, 2, "lp") == 0) e.printers.insert(lp);
      }
    }
    // The listing skips interfaces and root hubs; a device needs both IDs readable.
    const auto v = vendor ? ExpectedId(*vendor) : std::nullopt;
    const auto p = product ? ExpectedId(*product) : std::nullopt;
    if (name.find(':') != std::string::npos || name.rfind("usb", 0) == 0 || !v || !p) continue;
    e.vendor = *v;
    e.product = *p;
    e.serial = serial ? Trimmed(*serial) : "";
    expected[name] = e;
  }
  // Class links: to a printer entry, to nowhere, or to themselves.
  const fs::path usbmisc = sys / "class/usbmisc";
  fs::create_directories(usbmisc);
  for (std::size_t c = in.Count(4); c > 0; --c) {
    const std::uint8_t how = in.Byte();
    const std::string lp = Name(in, how & 1 ? "lp" : "");
    if (fs::symlink_status(usbmisc / lp, ec).type() != fs::file_type::not_found) continue;
    if (how & 2 && !usbmiscDirs.empty())
      fs::create_directory_symlink(usbmiscDirs[how % usbmiscDirs.size()], usbmisc / lp, ec);
    else
      fs::create_symlink(how & 4 ? fs::path(lp) : fs::path("../../nowhere"), usbmisc / lp, ec);
  }

  std::string error;
  const auto list = platform::ListUsbDevices(&error);
  FUZZ_CHECK(list.has_value());
  FUZZ_CHECK(list->size() == expected.size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto& d = (*list)[i];
    if (i > 0) FUZZ_CHECK(platform::NaturalLess((*list)[i - 1].sysName, d.sysName));
    FUZZ_CHECK(!platform::NaturalLess(d.sysName, d.sysName));
    const auto it = expected.find(d.sysName);
    FUZZ_CHECK(it != expected.end());
    const Expected& e = it->second;
    FUZZ_CHECK(d.vendorId == e.vendor && d.productId == e.product);
    FUZZ_CHECK(d.serial == e.serial);
    FUZZ_CHECK(
        d.interfacePath ==
        platform::UsbInterfacePath(e.vendor, e.product, e.serial.empty() ? d.sysName : e.serial));
    FUZZ_CHECK(d.interfacePath.size() == 65 + (e.serial.empty() ? d.sysName : e.serial).size());
    if (e.printers.empty()) {
      FUZZ_CHECK(d.printerNode.empty());
    } else {
      const std::string prefix = dev.string() + "/usb/";
      FUZZ_CHECK(d.printerNode.rfind(prefix, 0) == 0);
      FUZZ_CHECK(e.printers.count(d.printerNode.substr(prefix.size())) == 1);
    }
  }

  const auto printers = platform::ListUsbPrinterClassDevices(&error);
  FUZZ_CHECK(printers.has_value());
  for (std::size_t i = 0; i < printers->size(); ++i) {
    const auto& p = (*printers)[i];
    FUZZ_CHECK(p.name.size() > 2 && p.name.compare(0, 2, "lp") == 0);
    FUZZ_CHECK(fs::symlink_status(usbmisc / p.name, ec).type() == fs::file_type::symlink);
    if (i > 0) FUZZ_CHECK(platform::NaturalLess((*printers)[i - 1].name, p.name));
    FUZZ_CHECK(p.node == dev.string() + "/usb/" + p.name);
    if (!p.hardwareId.empty()) {
      FUZZ_CHECK(p.hardwareId.size() == 30);
      FUZZ_CHECK(p.hardwareId.rfind("USB\\VID_", 0) == 0);
      FUZZ_CHECK(p.hardwareId.substr(12, 5) == "&PID_" && p.hardwareId.substr(21, 5) == "&REV_");
    }
  }
  platform::SetDeviceRoots({});
  return 0;
}
