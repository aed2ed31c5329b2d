/*
 * Wraps a libudev netlink monitor for an owner that polls its descriptor. Open builds a context
 * and then a filtered monitor, and a failure at any step releases what was made; Drain turns the
 * waiting events into plain strings. Close works in any state, so Open can call it first and the
 * destructor last.
 */
#include "platform/udev_monitor.h"

#include <libudev.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

std::string Text(const char* s) {
  return s ? s : "";
}

}  // namespace

UdevMonitor::~UdevMonitor() {
  Close();
}

bool UdevMonitor::Open(std::string* error) {
  Close();
  auto fail = [&](const char* what) {
    // Saved first, since building the message or closing may change errno.
    const int err = errno;
    if (error) *error = std::string(what) + ": " + std::strerror(err);
    Close();
    return false;
  };
  udev_ = udev_new();
  if (!udev_) return fail("udev_new");
  // "udev": events after the daemon has made the device nodes, so a reopen finds them.
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (!monitor_) return fail("udev_monitor_new_from_netlink");
  // The two matches are alternatives, added before receiving starts so that other subsystems'
  // events are not queued.
  for (const char* subsystem : {"usb", "usbmisc"}) {
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, subsystem, nullptr) < 0)
      return fail("udev_monitor_filter_add_match_subsystem_devtype");
  }
  if (udev_monitor_enable_receiving(monitor_) < 0) return fail("udev_monitor_enable_receiving");
  return true;
}

int UdevMonitor::fd() const {
  return monitor_ ? udev_monitor_get_fd(monitor_) : -1;
}

std::vector<DeviceEvent> UdevMonitor::Drain() {
  std::vector<DeviceEvent> events;
  if (!monitor_) return events;
  // The monitor's socket is non-blocking: receive returns null once nothing is waiting.
  while (udev_device* d = udev_monitor_receive_device(monitor_)) {
    // Text copies the strings, which belong to d and go with the unref below.
    events.push_back({Text(udev_device_get_action(d)), Text(udev_device_get_subsystem(d)),
                      Text(udev_device_get_sysname(d))});
    udev_device_unref(d);
  }
  return events;
}

void UdevMonitor::Close() {
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
  monitor_ = nullptr;
  udev_ = nullptr;
}

}  // namespace platform
