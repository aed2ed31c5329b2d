#include "tillora/shell/DeviceWatcher.h"

#include <QSocketNotifier>
#include <string>

namespace tillora {

DeviceWatcher::DeviceWatcher(Callback onDeviceChange) {
  std::string error;
  // Without udev (a container) there are no device events: the kept USB link is then closed only
  // when a write to it fails, and the window goes on working.
  if (!monitor_.Open(&error)) return;
  Watch(
      monitor_.fd(), [this] { return monitor_.Drain().size(); }, std::move(onDeviceChange));
}

DeviceWatcher::DeviceWatcher(int fd, std::function<std::size_t()> drain, Callback onDeviceChange) {
  Watch(fd, std::move(drain), std::move(onDeviceChange));
}

DeviceWatcher::~DeviceWatcher() {
  notifier_.reset();
}

void DeviceWatcher::Watch(int fd, std::function<std::size_t()> drain, Callback onDeviceChange) {
  if (fd < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  // Everything waiting is read before the window looks, so one burst of events cannot leave the
  // descriptor readable and spin the loop.
  QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                   [drain = std::move(drain), cb = std::move(onDeviceChange)] {
                     for (std::size_t n = drain(); n > 0; --n) cb();
                   });
}

}  // namespace tillora
