#include "platform/device_kind.h"

#include <sys/sysmacros.h>

#include <filesystem>

#include "platform/usb_sysfs.h"

namespace platform {
namespace {

constexpr unsigned kPtySlaveFirstMajor = 136;
constexpr unsigned kPtySlaveLastMajor = 143;

bool Refuse(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

}  // namespace

std::optional<CharDeviceClass> ClassifyCharDevice(dev_t device) {
  namespace fs = std::filesystem;
  const fs::path entry = fs::path(CurrentDeviceRoots().sysfs) / "dev/char" /
                         (std::to_string(major(device)) + ":" + std::to_string(minor(device)));
  std::error_code ec;
  const fs::path subsystem = fs::read_symlink(entry / "subsystem", ec);
  if (ec) return std::nullopt;
  // The entry links to the device's directory, whose last part is the device's name.
  const fs::path target = fs::read_symlink(entry, ec);
  if (ec) return std::nullopt;
  const bool hasDevice = fs::exists(entry / "device", ec);
  return CharDeviceClass{subsystem.filename().string(), target.filename().string(), hasDevice};
}

bool IsCharDeviceOfKind(dev_t device, unsigned kinds, std::string* error) {
  if (kinds == kAnyCharDevice) return true;
  const unsigned m = major(device);
  const bool ptySlave = m >= kPtySlaveFirstMajor && m <= kPtySlaveLastMajor;
  const auto cls = ClassifyCharDevice(device);
  if (!cls) {
    if ((kinds & kSerialTty) && ptySlave) return true;
    return Refuse(error, "the kernel lists no such device");
  }
  // A printer sent to a virtual console or the system console would print on the screen (and
  // its command bytes would drive the console), so a tty counts only with a line behind it.
  if ((kinds & kSerialTty) && cls->subsystem == "tty") {
    if (cls->hasDevice || ptySlave) return true;
    return Refuse(error, "a terminal (" + cls->name + "), not a serial line");
  }
  if ((kinds & kParallelPrinter) && cls->subsystem == "printer") return true;
  if ((kinds & kUsbPrinter) && cls->subsystem == "usbmisc" && cls->name.rfind("lp", 0) == 0)
    return true;
  return Refuse(error, "a " + cls->subsystem + " device (" + cls->name + "), not a port");
}

}  // namespace platform
