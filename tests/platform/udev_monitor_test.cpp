#include "platform/udev_monitor.h"

#include <fcntl.h>

#include <chrono>

#include "gtest/gtest.h"

namespace {

// Events cannot be made here without real hardware; what can be shown is that the monitor
// opens, gives a pollable non-blocking descriptor, drains without blocking and closes cleanly.
TEST(UdevMonitor, OpensWithAPollableDescriptorAndDrainsWithoutBlocking) {
  platform::UdevMonitor monitor;
  EXPECT_FALSE(monitor.IsOpen());
  EXPECT_EQ(monitor.fd(), -1);
  EXPECT_TRUE(monitor.Drain().empty());

  std::string error;
  ASSERT_TRUE(monitor.Open(&error)) << error;
  ASSERT_GE(monitor.fd(), 0);
  EXPECT_NE(fcntl(monitor.fd(), F_GETFL) & O_NONBLOCK, 0);
  const auto start = std::chrono::steady_clock::now();
  for (const auto& e : monitor.Drain()) {
    EXPECT_TRUE(e.subsystem == "usb" || e.subsystem == "usbmisc") << e.subsystem;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

  monitor.Close();
  EXPECT_FALSE(monitor.IsOpen());
  EXPECT_EQ(monitor.fd(), -1);
  ASSERT_TRUE(monitor.Open(&error)) << error;  // opens again after a close
}

}  // namespace
