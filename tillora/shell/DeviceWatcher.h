// Hands every USB plug or unplug event to the main window while the window runs.
#pragma once

#include <functional>
#include <memory>

#include "platform/udev_monitor.h"

class QSocketNotifier;

class DeviceWatcher {
 public:
  explicit DeviceWatcher(std::function<void()> onDeviceChange);
  ~DeviceWatcher();
  DeviceWatcher(const DeviceWatcher&) = delete;
  DeviceWatcher& operator=(const DeviceWatcher&) = delete;
  bool IsWatching() const { return notifier_ != nullptr; }

 private:
  platform::UdevMonitor monitor_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
