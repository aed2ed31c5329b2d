// One capability out of the calling thread's effective set for the object's life: the kernel
// checks that set, so the thread then acts as a user without the right. The permitted set keeps
// it, so the destructor can take it back and the test can clean up.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testcap {

class WithoutCapability {
 public:
  explicit WithoutCapability(int capability) : capability_(capability) {
    ok_ = SetEffective(capability_, false);
  }
  ~WithoutCapability() {
    if (ok_) SetEffective(capability_, true);
  }
  WithoutCapability(const WithoutCapability&) = delete;
  WithoutCapability& operator=(const WithoutCapability&) = delete;
  bool ok() const { return ok_; }

 private:
  static bool SetEffective(int capability, bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    const unsigned bit = 1u << (capability % 32);
    if (on) {
      data[capability / 32].effective |= bit;
    } else {
      data[capability / 32].effective &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
  }

  int capability_;
  bool ok_ = false;
};

}  // namespace testcap
