// Hands every USB plug or unplug event to the main window while the window runs.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/udev_monitor.h"

class QSocketNotifier;

namespace tillora {

class DeviceWatcher {
 public:
  using Callback = std::function<void()>;

  // Watches udev's USB events.
  explicit DeviceWatcher(Callback onDeviceChange);
  // Watches any readable descriptor: drain empties it and returns how many events it held. The
  // descriptor stays the caller's.
  DeviceWatcher(int fd, std::function<std::size_t()> drain, Callback onDeviceChange);
  ~DeviceWatcher();
  DeviceWatcher(const DeviceWatcher&) = delete;
  DeviceWatcher& operator=(const DeviceWatcher&) = delete;

  bool IsWatching() const { return notifier_ != nullptr; }

 private:
  void Watch(int fd, std::function<std::size_t()> drain, Callback onDeviceChange);

  platform::UdevMonitor monitor_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tillora
