// A sysfs and /dev tree in a scratch directory, laid out as the kernel lays out USB devices:
//   sys/devices/usbB/<name>/{idVendor,idProduct,bcdDevice,serial,busnum,devnum}
//   sys/devices/usbB/<name>/<name>:1.0/usbmisc/lpN/
//   sys/bus/usb/devices/<name>  -> ../../../devices/usbB/<name>
//   sys/class/usbmisc/lpN       -> ../../devices/usbB/<name>/<name>:1.0/usbmisc/lpN
//   dev/usb/lpN                 -> a real character device (a pty slave)
//   dev/char/MAJOR:MINOR        -> the usbmisc/lpN directory, whose "subsystem" names usbmisc:
//                                  the kernel's word on what kind of device the node is
// The process-wide device roots point at it while it lives. A device with no dev/char entry
// (a pty slave used as a serial port) is what the kernel says of ptys: nothing.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/usb_sysfs.h"
#include "tests/support/temp_dir.h"

namespace testusb {

namespace fs = std::filesystem;

struct FakeDevice {
  std::string name;  // "1-1.2"
  std::string vendor = "067b";
  std::string product = "2305";
  std::optional<std::string> serial = std::nullopt;
  std::string revision = "0300";
  std::string devnum = "2";
  std::optional<std::string> printer = std::nullopt;  // "lp0": bound to the USB printer driver
  std::string nodeTarget = "";  // what dev/usb/<printer> points at ("" = no node)
};

class FakeUsbTree {
 public:
  FakeUsbTree() {
    fs::create_directories(sys() / "bus/usb/devices");
    fs::create_directories(dev() / "usb");
    platform::SetDeviceRoots({sys().string(), dev().string()});
  }
  ~FakeUsbTree() { platform::SetDeviceRoots({}); }

  fs::path sys() const { return dir_.path() / "sys"; }
  fs::path dev() const { return dir_.path() / "dev"; }

  void Add(const FakeDevice& d) {
    const std::string bus = d.name.substr(0, d.name.find('-'));
    const fs::path rel = fs::path("devices") / ("usb" + bus) / d.name;
    const fs::path real = sys() / rel;
    testfs::WriteFile(real / "idVendor", d.vendor + "\n");
    testfs::WriteFile(real / "idProduct", d.product + "\n");
    testfs::WriteFile(real / "bcdDevice", d.revision + "\n");
    testfs::WriteFile(real / "busnum", bus + "\n");
    testfs::WriteFile(real / "devnum", d.devnum + "\n");
    if (d.serial) testfs::WriteFile(real / "serial", *d.serial + "\n");
    const fs::path iface = real / (d.name + ":1.0");
    testfs::WriteFile(iface / "bInterfaceClass", "07\n");
    fs::create_symlink(fs::path("../../..") / rel, sys() / "bus/usb/devices" / d.name);
    fs::create_symlink(fs::path("../../..") / rel / (d.name + ":1.0"),
                       sys() / "bus/usb/devices" / (d.name + ":1.0"));
    if (d.printer) {
      fs::create_directories(iface / "usbmisc" / *d.printer);
      fs::create_directories(sys() / "class/usbmisc");
      fs::create_symlink(fs::path("../../") / rel / (d.name + ":1.0") / "usbmisc" / *d.printer,
                         sys() / "class/usbmisc" / *d.printer);
      if (!d.nodeTarget.empty()) {
        fs::create_symlink(d.nodeTarget, dev() / "usb" / *d.printer);
        FileAs(d.nodeTarget, iface / "usbmisc" / *d.printer, "usbmisc");
      }
    }
  }

  // Files the character device at nodePath under the subsystem with the name, as the kernel files
  // its devices: dev/char/MAJOR:MINOR -> the device's directory, with a "subsystem" link.
  // Replaces what was filed for that device before.
  void SetCharDeviceClass(const std::string& nodePath, const std::string& subsystem,
                          const std::string& name) {
    FileAs(nodePath, sys() / "devices/virtual" / subsystem / name, subsystem);
  }
  // Takes the device's entry away: the kernel then lists no such device.
  void ClearCharDeviceClass(const std::string& nodePath) {
    std::error_code ec;
    if (auto entry = CharEntry(nodePath)) fs::remove(*entry, ec);
  }

  // A host controller's root hub, listed among the devices as the kernel does.
  void AddRootHub(const std::string& bus) {
    const fs::path real = sys() / "devices" / ("usb" + bus);
    testfs::WriteFile(real / "idVendor", "1d6b\n");
    testfs::WriteFile(real / "idProduct", "0002\n");
    fs::create_symlink(fs::path("../../../devices") / ("usb" + bus),
                       sys() / "bus/usb/devices" / ("usb" + bus));
  }

  // Unplugging: the kernel drops the device's directories, links and printer node.
  void Remove(const std::string& name) {
    std::error_code ec;
    const std::string bus = name.substr(0, name.find('-'));
    const fs::path real = sys() / "devices" / ("usb" + bus) / name;
    if (fs::exists(real / (name + ":1.0/usbmisc"))) {
      for (const auto& e : fs::directory_iterator(real / (name + ":1.0/usbmisc"))) {
        fs::remove(sys() / "class/usbmisc" / e.path().filename(), ec);
        ClearCharDeviceClass((dev() / "usb" / e.path().filename()).string());
        fs::remove(dev() / "usb" / e.path().filename(), ec);
      }
    }
    fs::remove(sys() / "bus/usb/devices" / name, ec);
    fs::remove(sys() / "bus/usb/devices" / (name + ":1.0"), ec);
    fs::remove_all(real, ec);
  }

 private:
  std::optional<fs::path> CharEntry(const std::string& nodePath) const {
    struct stat st {};
    if (stat(nodePath.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return std::nullopt;
    return sys() / "dev/char" /
           (std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev)));
  }
  void FileAs(const std::string& nodePath, const fs::path& deviceDir,
              const std::string& subsystem) {
    const auto entry = CharEntry(nodePath);
    if (!entry) return;
    std::error_code ec;
    fs::create_directories(deviceDir);
    fs::create_directories(sys() / "class" / subsystem);
    fs::remove(deviceDir / "subsystem", ec);
    fs::create_symlink(sys() / "class" / subsystem, deviceDir / "subsystem");
    fs::create_directories(entry->parent_path());
    fs::remove(*entry, ec);
    fs::create_symlink(deviceDir, *entry);
  }

  testfs::TempDir dir_;
};

}  // namespace testusb
