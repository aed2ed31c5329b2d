/*
 * Judges a path by its metadata alone: stat follows symlinks, the file type is checked, then the
 * device number goes to IsCharDeviceOfKind, whose reason is put behind the path in *error.
 */
#include "platform/device_node.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/device_kind.h"

namespace platform {

bool IsDeviceNodeOfKind(const std::string& path, unsigned kinds, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  // c_str() ends at the first NUL, so stat would look at a shorter path than the one given.
  if (path.empty() || path.find('\0') != std::string::npos) return fail("not a device path");
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISCHR(st.st_mode)) return fail("not a character device");
  std::string kindError;
  if (!IsCharDeviceOfKind(st.st_rdev, kinds, &kindError)) return fail(kindError);
  return true;
}

}  // namespace platform
