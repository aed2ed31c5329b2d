// Device changes: the kept USB link is closed only when its printer has gone, and every event of
// the watched descriptor reaches the window.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "shell_fixture.h"
#include "tests/support/fake_usb_tree.h"
#include "tests/support/pty_pair.h"
#include "tillora/shell/DeviceWatcher.h"

using namespace tillora;

using namespace shelltest;

namespace {

class DeviceChangeTest : public MainWindowTest {
 protected:
  void SetUp() override {
    printer = testpty::OpenPty();
    ASSERT_TRUE(printer.master.valid());
    tree.Add({.name = "1-1", .vendor = "1a86", .product = "7523"});
    tree.Add({.name = "1-2", .devnum = "4", .printer = "lp0", .nodeTarget = printer.slavePath});
    MainWindowTest::SetUp();
    ASSERT_TRUE(dlg->m_usbLink.Open());
  }
  testusb::FakeUsbTree tree;
  testpty::PtyPair printer;
};

TEST_F(DeviceChangeTest, OtherDevicesComingAndGoingKeepTheLinkOpen) {
  tree.Add({.name = "1-3", .vendor = "0403", .product = "6001"});
  dlg->OnDeviceChange();
  EXPECT_TRUE(dlg->m_usbLink.IsOpen());
  tree.Remove("1-3");
  dlg->OnDeviceChange();
  EXPECT_TRUE(dlg->m_usbLink.IsOpen());
  const unsigned char init[] = {0x1B, 0x40};
  EXPECT_TRUE(dlg->m_usbLink.Write(init, sizeof init)) << "the kept link still writes";
}

TEST_F(DeviceChangeTest, ThePrinterLeavingClosesTheLinkAndAFreshOpenFindsItAgain) {
  tree.Remove("1-2");
  dlg->OnDeviceChange();
  EXPECT_FALSE(dlg->m_usbLink.IsOpen());
  dlg->OnDeviceChange();  // a second event with nothing open does no harm
  EXPECT_FALSE(dlg->m_usbLink.IsOpen());

  // Plugged in again (a new device number): the next print opens it afresh.
  tree.Add({.name = "1-2", .devnum = "9", .printer = "lp0", .nodeTarget = printer.slavePath});
  EXPECT_TRUE(dlg->m_usbLink.Open());
}

TEST_F(DeviceChangeTest, APrinterReplacedAtTheSamePlaceCountsAsGone) {
  tree.Remove("1-2");
  tree.Add({.name = "1-2", .devnum = "5", .printer = "lp0", .nodeTarget = printer.slavePath});
  dlg->OnDeviceChange();
  EXPECT_FALSE(dlg->m_usbLink.IsOpen());
}

TEST_F(DeviceChangeTest, TheWindowGoingClosesTheKeptLink) {
  dlg.reset();
  // With no slave descriptor left anywhere the terminal reports a hang-up on its master.
  pollfd p{printer.master.get(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 500), 1);
  EXPECT_NE(p.revents & POLLHUP, 0);
}

// A pipe stands in for udev's socket: the watcher's own notifier and drain loop are the real ones.
TEST(DeviceWatcher, EveryEventWaitingOnTheDescriptorReachesTheWindowOnce) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
  platform::UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
  int calls = 0;
  auto drain = [&] {
    std::size_t n = 0;
    char c;
    while (read(readEnd.get(), &c, 1) == 1) ++n;
    return n;
  };
  {
    DeviceWatcher watcher(readEnd.get(), drain, [&] { ++calls; });
    ASSERT_TRUE(watcher.IsWatching());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(write(writeEnd.get(), "abc", 3), 3);  // three events in one burst
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls >= 3; }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 3) << "one call per event, and the burst is read once";
    ASSERT_EQ(write(writeEnd.get(), "d", 1), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls >= 4; }, 2000));
    EXPECT_EQ(calls, 4);
  }
  // Gone with its watcher: later events reach nobody.
  ASSERT_EQ(write(writeEnd.get(), "e", 1), 1);
  QTest::qWait(50);  // time for a call that must not come: nothing to poll for
  EXPECT_EQ(calls, 4);
}

TEST(DeviceWatcher, WatchesUdevWheneverItsMonitorOpens) {
  platform::UdevMonitor probe;
  std::string error;
  const bool udevOpens = probe.Open(&error);
  DeviceWatcher watcher([] {});
  EXPECT_EQ(watcher.IsWatching(), udevOpens) << error;
  DeviceWatcher none(
      -1, [] { return std::size_t{0}; }, [] {});
  EXPECT_FALSE(none.IsWatching()) << "no descriptor, nothing watched";
}

}  // namespace
