#include "tillora/shell/DeviceWatcher.h"

#include <QSocketNotifier>
#include <string>

DeviceWatcher::DeviceWatcher(std::function<void()> onDeviceChange) {
  std::string error;
  // Without udev (a container) there are no device events: the kept USB link is then closed only
  // when a write to it fails and the window goes on working.
  if (!monitor_.Open(&error)) return;
  notifier_ = std::make_unique<QSocketNotifier>(monitor_.fd(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                   [this, cb = std::move(onDeviceChange)] {
                     if (!monitor_.Drain().empty()) cb();
                   });
}

DeviceWatcher::~DeviceWatcher() { notifier_.reset(); }
