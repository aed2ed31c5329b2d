// Which ttys count as serial lines, and the computer's printer ports as listed from a fake sysfs
// tree whose nodes are real (a pty slave stands for each listed port's node).
#include "platform/port_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>

#include "platform/device_kind.h"
#include "platform/serial.h"
#include "platform/usb_sysfs.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A sysfs tree under a temporary directory, filed as the kernel files its character devices.
class FakeSysfs {
 public:
  FakeSysfs() { platform::SetDeviceRoots({sys().string(), dev().string()}); }
  ~FakeSysfs() { platform::SetDeviceRoots({}); }
  fs::path sys() const { return dir_.path() / "sys"; }
  fs::path dev() const { return dir_.path() / "dev"; }

  // devicePath: where the device's directory lies under devices/; withDevice: a "device" link to
  // the hardware behind it, as a UART, a USB serial adapter or a parallel port has.
  void File(unsigned maj, unsigned min, const std::string& cls, const std::string& devicePath,
            bool withDevice) {
    const fs::path dir = sys() / "devices" / devicePath;
    fs::create_directories(dir);
    fs::create_directories(sys() / "class" / cls);
    fs::create_symlink(sys() / "class" / cls, dir / "subsystem");
    if (withDevice) {
      fs::create_directories(dir.parent_path().parent_path() / "hw");
      fs::create_symlink(dir.parent_path().parent_path() / "hw", dir / "device");
    }
    fs::create_symlink(dir, sys() / "class" / cls / dir.filename());
    fs::create_directories(sys() / "dev/char");
    fs::create_symlink(dir, sys() / "dev/char" / (std::to_string(maj) + ":" + std::to_string(min)));
  }
  // The node of a listed device, standing in as a link to a real character device.
  void Node(const fs::path& relative, const std::string& target) {
    fs::create_directories((dev() / relative).parent_path());
    fs::create_symlink(target, dev() / relative);
  }

 private:
  testfs::TempDir dir_{"port-list"};
};

TEST(SerialLineKind, OnlyTtysWithALineBehindThemOrPtysAreSerialLines) {
  FakeSysfs tree;
  tree.File(4, 64, "tty", "platform/serial8250/tty/ttyS0", true);
  tree.File(188, 0, "tty", "pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0", true);
  tree.File(4, 1, "tty", "virtual/tty/tty1", false);
  tree.File(5, 1, "tty", "virtual/tty/console", false);
  tree.File(5, 0, "tty", "virtual/tty/tty", false);
  tree.File(136, 3, "tty", "virtual/tty/pts3", false);  // how a kernel might file a pty
  struct Case {
    unsigned maj, min;
    bool serial;
  };
  for (const Case& c : {Case{4, 64, true}, Case{188, 0, true}, Case{4, 1, false}, Case{5, 1, false},
                        Case{5, 0, false}, Case{136, 3, true},
                        Case{137, 9, true}}) {  // a pty slave sysfs does not list
    SCOPED_TRACE(std::to_string(c.maj) + ":" + std::to_string(c.min));
    std::string why;
    EXPECT_EQ(platform::IsCharDeviceOfKind(makedev(c.maj, c.min), platform::kSerialTty, &why),
              c.serial);
    if (!c.serial) {
      EXPECT_NE(why.find("not a serial line"), std::string::npos) << why;
    }
  }
}

// The computer's own consoles, as its kernel files them: refused as COM ports before anything
// opens them (a printer's bytes would land on a screen, or drive the console).
TEST(SerialLineKind, ConsolesOfThisComputerAreRefusedUnopened) {
  int checked = 0;
  for (const char* node : {"/dev/console", "/dev/tty0", "/dev/tty1", "/dev/tty"}) {
    struct stat st {};
    if (stat(node, &st) != 0 || !S_ISCHR(st.st_mode)) continue;
    const auto cls = platform::ClassifyCharDevice(st.st_rdev);
    // Only nodes that really are consoles here (a container may bind a pty over /dev/console).
    if (!cls || cls->subsystem != "tty" || cls->hasDevice || major(st.st_rdev) >= 136) continue;
    SCOPED_TRACE(node);
    std::string why;
    EXPECT_FALSE(
        platform::OpenCharDevice(node, {.exclusive = true, .kinds = platform::kSerialTty}, &why)
            .valid());
    EXPECT_NE(why.find("not a serial line"), std::string::npos) << why;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "this computer files no console as a tty";
}

TEST(PortList, ListsSerialLinesThenParallelThenUsbPrintersWithTheGroupOfEachNode) {
  auto pty = testpty::OpenPty();
  ASSERT_TRUE(pty.master.valid());
  struct stat st {};
  ASSERT_EQ(stat(pty.slavePath.c_str(), &st), 0);
  FakeSysfs tree;
  tree.File(4, 65, "tty", "platform/serial8250/tty/ttyS1", true);
  tree.File(4, 64, "tty", "platform/serial8250/tty/ttyS0", true);
  tree.File(188, 10, "tty", "pci0000:00/usb1/1-1/1-1:1.0/ttyUSB10/tty/ttyUSB10", true);
  tree.File(188, 2, "tty", "pci0000:00/usb1/1-2/1-2:1.0/ttyUSB2/tty/ttyUSB2", true);
  tree.File(4, 1, "tty", "virtual/tty/tty1", false);
  tree.File(5, 1, "tty", "virtual/tty/console", false);
  tree.File(6, 0, "printer", "pnp0/00:05/printer/lp0", true);
  tree.File(180, 0, "usbmisc", "pci0000:00/usb1/1-3/1-3:1.0/usbmisc/lp0", true);
  tree.File(180, 96, "usbmisc", "pci0000:00/usb1/1-4/1-4:1.0/usbmisc/hiddev0", true);
  tree.Node("ttyS0", pty.slavePath);
  tree.Node("usb/lp0", pty.slavePath);

  std::string error;
  const auto ports = platform::ListPrinterPorts(&error);
  ASSERT_TRUE(ports) << error;
  std::vector<std::string> seen;
  for (const auto& p : *ports)
    seen.push_back(std::string(platform::PortListKindName(p.kind)) + " " + p.node);
  const std::string dev = tree.dev().string();
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "serial " + dev + "/ttyS0", "serial " + dev + "/ttyS1",
                      "serial " + dev + "/ttyUSB2", "serial " + dev + "/ttyUSB10",
                      "parallel " + dev + "/lp0", "usb-printer " + dev + "/usb/lp0"}));
  // A node that is there carries its owner group and whether this user may open it; a missing one
  // neither.
  const auto& ttyS0 = ports->at(0);
  EXPECT_FALSE(ttyS0.group.empty());
  EXPECT_TRUE(ttyS0.mayOpen);
  EXPECT_TRUE(ports->at(5).mayOpen);
  EXPECT_TRUE(ports->at(1).group.empty());
  EXPECT_FALSE(ports->at(1).mayOpen);
}

TEST(PortList, AComputerWithoutDeviceClassesIsAnErrorNotAnEmptyList) {
  testfs::TempDir empty{"port-list-empty"};
  platform::SetDeviceRoots({(empty.path() / "sys").string(), (empty.path() / "dev").string()});
  std::string error;
  EXPECT_FALSE(platform::ListPrinterPorts(&error));
  EXPECT_FALSE(error.empty());
  platform::SetDeviceRoots({});
}

}  // namespace
