// Device plug and unplug events from udev for the "usb" and "usbmisc" subsystems. The owner
// polls fd() (a QSocketNotifier in the window) and calls Drain() when it becomes readable.
#pragma once

#include <string>
#include <vector>

struct udev;
struct udev_monitor;

namespace platform {

struct DeviceEvent {
  std::string action;     // "add", "remove", "bind", "unbind", "change", ...
  std::string subsystem;  // "usb" or "usbmisc"
  std::string sysName;    // "1-1", "1-1:1.0", "lp0"
};

class UdevMonitor {
 public:
  UdevMonitor() = default;
  ~UdevMonitor();
  UdevMonitor(const UdevMonitor&) = delete;
  UdevMonitor& operator=(const UdevMonitor&) = delete;

  // Starts listening. Where no udev daemon runs (a container) the monitor opens but stays quiet.
  bool Open(std::string* error);
  bool IsOpen() const { return monitor_ != nullptr; }
  // Non-blocking; -1 when not open.
  int fd() const;
  // Every event waiting now; never blocks.
  std::vector<DeviceEvent> Drain();
  void Close();

 private:
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
};

}  // namespace platform
