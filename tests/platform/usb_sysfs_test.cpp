// USB enumeration over fake sysfs trees laid out as the kernel lays them out.
#include "platform/usb_sysfs.h"

#include <sys/stat.h>

#include "gtest/gtest.h"
#include "tests/support/fake_usb_tree.h"

namespace {

// Closing part of every expected interface path, in lower case.
constexpr const char* kGuid = "{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

// Keeps the order of the list, so comparing the names checks sorting as well as membership.
std::vector<std::string> Names(const std::vector<platform::UsbDevice>& devices) {
  std::vector<std::string> names;
  for (const auto& d : devices) names.push_back(d.sysName);
  return names;
}

TEST(UsbSysfs, ListsDevicesInKernelOrderWithoutHubsOrInterfaces) {
  testusb::FakeUsbTree tree;
  tree.AddRootHub("1");
  tree.AddRootHub("2");
  // Added out of order on purpose. Numbers compare as numbers, so 1-2 comes before 1-10, which a
  // plain text sort would reverse, and 1-1.2 follows its parent 1-1.
  for (const char* name : {"2-1", "1-10", "1-2", "1-1.2", "1-1"}) tree.Add({.name = name});
  std::string error;
  auto devices = platform::ListUsbDevices(&error);
  ASSERT_TRUE(devices) << error;
  EXPECT_EQ(Names(*devices), (std::vector<std::string>{"1-1", "1-1.2", "1-2", "1-10", "2-1"}));
}

TEST(UsbSysfs, BuildsTheWindowsFormPathAndFindsThePrinterNode) {
  testusb::FakeUsbTree tree;
  // The ids are given in upper case and must come out in lower case in the path, while the serial
  // keeps its case and even its '#', the character that also separates the parts of the path.
  tree.Add({.name = "1-1",
            .vendor = "067B",
            .product = "2305",
            .serial = "A1B2#c3",
            .devnum = "7",
            .printer = "lp3"});
  tree.Add({.name = "1-2", .vendor = "1a86", .product = "7523"});
  auto devices = platform::ListUsbDevices(nullptr);
  ASSERT_TRUE(devices);
  ASSERT_EQ(devices->size(), 2u);
  const auto& printer = (*devices)[0];
  EXPECT_EQ(printer.vendorId, 0x067B);
  EXPECT_EQ(printer.productId, 0x2305);
  EXPECT_EQ(printer.serial, "A1B2#c3");
  EXPECT_EQ(printer.address, "1:7");
  EXPECT_EQ(printer.interfacePath, std::string("\\\\?\\usb#vid_067b&pid_2305#A1B2#c3#") + kGuid);
  EXPECT_EQ(printer.interfacePath.substr(8, 17), "vid_067b&pid_2305");
  EXPECT_EQ(printer.printerNode, (tree.dev() / "usb/lp3").string());
  const auto& other = (*devices)[1];
  // No serial: the sysfs name stands in. No printer driver: no node.
  EXPECT_EQ(other.interfacePath, std::string("\\\\?\\usb#vid_1a86&pid_7523#1-2#") + kGuid);
  EXPECT_EQ(other.printerNode, "");
}

TEST(UsbSysfs, SkipsEntriesThatAreNotDevices) {
  testusb::FakeUsbTree tree;
  tree.Add({.name = "1-1"});
  tree.Add({.name = "1-2", .vendor = "xyz"});      // unreadable id
  tree.Add({.name = "1-3", .product = "123456"});  // too long for 16 bits
  // This entry has only a product name and no id files. Like the two above, it is left out without
  // failing the whole call.
  testfs::WriteFile(tree.sys() / "bus/usb/devices/1-4/product", "no ids\n");
  auto devices = platform::ListUsbDevices(nullptr);
  ASSERT_TRUE(devices);
  EXPECT_EQ(Names(*devices), std::vector<std::string>{"1-1"});
}

TEST(UsbSysfs, NoUsbAtAllIsAnEmptyListButAnUnreadableListIsAnError) {
  testfs::TempDir dir;
  // Neither directory exists under the scratch directory, which stands for a machine without USB.
  // The roots are shared by the whole process.
  platform::SetDeviceRoots({(dir.path() / "sys").string(), (dir.path() / "dev").string()});
  std::string error;
  auto devices = platform::ListUsbDevices(&error);
  ASSERT_TRUE(devices) << error;
  EXPECT_TRUE(devices->empty());
  auto printers = platform::ListUsbPrinterClassDevices(&error);
  ASSERT_TRUE(printers) << error;
  EXPECT_TRUE(printers->empty());

  // A plain file where the directory belongs fails with ENOTDIR, which must be reported, unlike
  // the missing path above.
  testfs::WriteFile(dir.path() / "sys/bus/usb/devices", "not a directory");
  EXPECT_FALSE(platform::ListUsbDevices(&error));
  EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
  // Empty roots bring back the defaults; otherwise later tests would look into a scratch directory
  // that is gone.
  platform::SetDeviceRoots({});
  EXPECT_EQ(platform::CurrentDeviceRoots().sysfs, "/sys");
  EXPECT_EQ(platform::CurrentDeviceRoots().dev, "/dev");
}

TEST(UsbSysfs, ListsPrinterClassDevicesWithTheirHardwareIds) {
  testusb::FakeUsbTree tree;
  // The printer on the first port gets the higher node number, so the order expected below, lp2
  // before lp10, can come neither from the port order nor from a text sort.
  tree.Add(
      {.name = "1-1", .vendor = "067b", .product = "2305", .revision = "0300", .printer = "lp10"});
  tree.Add(
      {.name = "1-2", .vendor = "04b8", .product = "0e15", .revision = "01a0", .printer = "lp2"});
  tree.Add({.name = "1-3"});  // no printer driver bound: not listed
  std::string error;
  auto printers = platform::ListUsbPrinterClassDevices(&error);
  ASSERT_TRUE(printers) << error;
  ASSERT_EQ(printers->size(), 2u);
  EXPECT_EQ((*printers)[0].name, "lp2");
  EXPECT_EQ((*printers)[0].node, (tree.dev() / "usb/lp2").string());
  // Hardware ids are in upper case, unlike interface paths: revision 01a0 becomes REV_01A0.
  EXPECT_EQ((*printers)[0].hardwareId, "USB\\VID_04B8&PID_0E15&REV_01A0");
  EXPECT_EQ((*printers)[1].name, "lp10");
  EXPECT_EQ((*printers)[1].hardwareId, "USB\\VID_067B&PID_2305&REV_0300");
}

}  // namespace
