#include "platform/capability.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

bool HasEffectiveCapability(int cap) {
  if (cap < 0 || cap >= 64) return false;
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  header.pid = 0;  // the calling thread
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  return (data[cap / 32].effective & (1u << (cap % 32))) != 0;
}

bool HasNetAdmin() {
  return HasEffectiveCapability(CAP_NET_ADMIN);
}

}  // namespace platform
