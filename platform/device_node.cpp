#include "platform/device_node.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/device_kind.h"

namespace platform {

bool IsDeviceNodeOfKind(const std::string& path, unsigned kinds, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  if (path.empty() || path.find('\0') != std::string::npos) return fail("not a device path");
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISCHR(st.st_mode)) return fail("not a character device");
  std::string kindError;
  if (!IsCharDeviceOfKind(st.st_rdev, kinds, &kindError)) return fail(kindError);
  return true;
}

}  // namespace platform

namespace platform {

std::optional<NodeAccess> DeviceNodeAccess(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  NodeAccess out;
  // getgrgid_r: the buffer the system's group database needs, grown when it says so.
  std::vector<char> buffer(1024);
  struct group entry {};
  struct group* found = nullptr;
  while (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  out.group = found ? std::string(found->gr_name) : std::to_string(st.st_gid);
  out.groupReadWrite = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
  out.everyoneReadWrite = (st.st_mode & (S_IROTH | S_IWOTH)) == (S_IROTH | S_IWOTH);
  return out;
}

}  // namespace platform
