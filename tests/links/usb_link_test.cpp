// CUsbLink over fake sysfs trees whose printer nodes are real pty slaves.
#include <chrono>
#include <thread>

#include "gtest/gtest.h"
#include "tests/support/fake_usb_tree.h"
#include "tests/support/fd_read.h"
#include "tests/support/pty_pair.h"
#include "tillora/links/UsbLink.h"

using namespace tillora;

namespace {

using Bytes = std::vector<unsigned char>;
const Bytes kKick = {0x1B, 0x40, 0x1B, 0x70, 0x00, 0x32, 0xC8};

// One printer's far side: what the device receives.
struct Printer {
  Printer() : pty(testpty::OpenPty()) { testpty::MakeRaw(pty.master.get()); }
  Bytes Received(std::size_t want, int timeoutMs = 300) {
    return testio::ReadUntilQuiet(pty.master.get(), want, timeoutMs);
  }
  testpty::PtyPair pty;
};

class UsbLinkTest : public ::testing::Test {
 protected:
  void AddPrinter(const std::string& name, const std::string& lp, const Printer& p,
                  std::string devnum = "2") {
    tree.Add({.name = name, .devnum = devnum, .printer = lp, .nodeTarget = p.pty.slavePath});
  }
  testusb::FakeUsbTree tree;
};

TEST(UsbLinkMatch, OnlyTheExactIdsAtCharacters8To24Match) {
  const struct {
    std::string path;
    bool match;
  } cases[] = {
      {"\\\\?\\usb#vid_067b&pid_2305#5&1a2b#{a5dcbf10-6530-11d2-901f-00c04fb951ed}", true},
      {"\\\\?\\usb#vid_067b&pid_2305", true},  // 25 characters: just long enough
      {"\\\\?\\usb#vid_067b&pid_230", false},  // 24 characters
      {"\\\\?\\usb#VID_067B&PID_2305#x", false},
      {"\\\\?\\usb#vid_067B&pid_2305#x", false},
      {"\\\\?\\usb##vid_067b&pid_2305#x", false},  // one place late
      {"\\\\?\\usbvid_067b&pid_2305#x", false},    // one place early
      {"\\\\?\\usb#vid_04b8&pid_0e15#vid_067b&pid_2305", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CUsbLink::IsPrinterPath(c.path), c.match);
  }
}

TEST_F(UsbLinkTest, WithoutThePrinterOpenFailsAndHoldsNothing) {
  CUsbLink link;
  EXPECT_FALSE(link.Open());  // no devices at all
  // Other devices, one carrying the printer's ids in its serial, at the wrong place.
  Printer other;
  tree.Add({.name = "1-1",
            .vendor = "04b8",
            .product = "0e15",
            .serial = "vid_067b&pid_2305",
            .printer = "lp0",
            .nodeTarget = other.pty.slavePath});
  tree.Add({.name = "1-2", .vendor = "067b", .product = "2303"});
  EXPECT_FALSE(link.Open());
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(link.index(), -1);
  EXPECT_FALSE(link.Write(kKick.data(), kKick.size()));
  EXPECT_FALSE(link.IsDetached());
}

TEST_F(UsbLinkTest, WritesEveryByteToTheFirstMatchingPrinter) {
  Printer first, second;
  tree.Add({.name = "1-1", .vendor = "1a86", .product = "7523"});
  AddPrinter("1-10", "lp1", second);
  AddPrinter("1-2", "lp0", first);  // enumerated before 1-10
  CUsbLink link;
  ASSERT_TRUE(link.Open());
  EXPECT_TRUE(link.IsOpen());
  EXPECT_EQ(link.index(), 1);
  ASSERT_TRUE(link.Write(kKick.data(), kKick.size()));
  ASSERT_TRUE(link.Write(nullptr, 0));
  EXPECT_EQ(first.Received(kKick.size() + 1), kKick);
  EXPECT_TRUE(second.Received(1, 50).empty());

  Bytes big(200000);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i % 251);
  Bytes got;
  std::thread reader([&] { got = first.Received(big.size(), 2000); });
  EXPECT_TRUE(link.Write(big.data(), big.size()));
  reader.join();
  EXPECT_EQ(got, big);
}

TEST_F(UsbLinkTest, PathsWhoseDetailRecordExceeds1024BytesAreSkipped) {
  // Path = 26 characters of prefix and ids + serial + "#" + 38 of class: 65 + serial length.
  // Record = 4 + path + 1: a serial of 954 gives exactly 1024 bytes, 955 gives 1025.
  Printer tooLong, atLimit;
  tree.Add({.name = "1-1",
            .serial = std::string(955, 'S'),
            .printer = "lp0",
            .nodeTarget = tooLong.pty.slavePath});
  tree.Add({.name = "1-2",
            .serial = std::string(954, 'S'),
            .printer = "lp1",
            .nodeTarget = atLimit.pty.slavePath});
  CUsbLink link;
  ASSERT_TRUE(link.Open());
  EXPECT_EQ(link.index(), 1);
  ASSERT_TRUE(link.Write(kKick.data(), kKick.size()));
  EXPECT_EQ(atLimit.Received(kKick.size()), kKick);
  EXPECT_TRUE(tooLong.Received(1, 50).empty());
}

TEST_F(UsbLinkTest, AMatchThatCannotBeOpenedRecordsItsPositionAndEndsTheSearch) {
  Printer later;
  tree.Add({.name = "1-1", .vendor = "1a86", .product = "7523"});
  tree.Add({.name = "1-2"});  // the printer, but no printer driver bound: no node
  AddPrinter("1-3", "lp1", later);
  CUsbLink link;
  EXPECT_FALSE(link.Open());
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(link.index(), 1);
  EXPECT_FALSE(link.IsDetached());

  // A node that is a regular file is refused and left as it was.
  testusb::FakeUsbTree other;
  const auto file = other.dev() / "printer-file";
  testfs::WriteFile(file, "untouched");
  other.Add({.name = "1-1", .printer = "lp0", .nodeTarget = file.string()});
  EXPECT_FALSE(link.Open());
  EXPECT_EQ(link.index(), 0);
  EXPECT_EQ(testfs::ReadFile(file), "untouched");
}

TEST_F(UsbLinkTest, DetachedWhenItsPositionIsGoneOrHoldsAnotherDevice) {
  Printer p;
  tree.Add({.name = "1-1", .vendor = "1a86", .product = "7523"});
  AddPrinter("1-2", "lp0", p, "5");
  CUsbLink link;
  ASSERT_TRUE(link.Open());
  ASSERT_EQ(link.index(), 1);
  EXPECT_FALSE(link.IsDetached());

  tree.Add({.name = "1-3", .vendor = "0403", .product = "6001"});  // plugged in after it
  EXPECT_FALSE(link.IsDetached());

  tree.Remove("1-2");  // the printer itself leaves: another device now stands at position 1
  EXPECT_TRUE(link.IsDetached());
  EXPECT_TRUE(link.IsOpen());  // closing is the caller's decision
  EXPECT_TRUE(link.Close());

  AddPrinter("1-2", "lp0", p, "6");
  ASSERT_TRUE(link.Open());
  EXPECT_FALSE(link.IsDetached());
  tree.Remove("1-2");
  AddPrinter("1-2", "lp0", p, "7");  // unplugged and plugged in again: a new device
  EXPECT_TRUE(link.IsDetached());

  ASSERT_TRUE(link.Open());
  EXPECT_FALSE(link.IsDetached());
  tree.Remove("1-1");  // a device before it leaves: the list is too short for its position
  tree.Remove("1-3");
  EXPECT_TRUE(link.IsDetached());
}

TEST_F(UsbLinkTest, CloseAlwaysSucceedsAndForgetsThePosition) {
  CUsbLink never;
  EXPECT_TRUE(never.Close());
  EXPECT_EQ(never.index(), -1);
  EXPECT_FALSE(never.IsDetached());

  Printer p;
  AddPrinter("1-1", "lp0", p);
  CUsbLink link;
  ASSERT_TRUE(link.Open());
  EXPECT_EQ(link.index(), 0);
  EXPECT_TRUE(link.Close());
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(link.index(), -1);
  EXPECT_FALSE(link.IsDetached());
  EXPECT_FALSE(link.Write(kKick.data(), kKick.size()));
  EXPECT_TRUE(link.Close());

  // Opening again, also over an open link, gives a working link.
  ASSERT_TRUE(link.Open());
  ASSERT_TRUE(link.Open());
  ASSERT_TRUE(link.Write(kKick.data(), kKick.size()));
  EXPECT_EQ(p.Received(kKick.size()), kKick);
}

}  // namespace
