// Whether a path names a device a port may open, looked at without opening it: opening some
// devices acts at once (a watchdog arms), so a front-end that checks its input first must not.
#pragma once

#include <string>

namespace platform {

// The same look a port open takes before it opens (see OpenCharDevice): the path exists, is a
// character device, and the device is of one of the kinds (DeviceKind bits). False with *error
// ("/dev/ttyS9: No such file or directory", "/dev/null: not a tty or printer port") otherwise.
bool IsDeviceNodeOfKind(const std::string& path, unsigned kinds, std::string* error);

}  // namespace platform
