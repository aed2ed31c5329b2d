// A USB printer node that one opener holds at a time, as the kernel's USB printer driver keeps
// it: a second open() fails with EBUSY while the first is held.
//
// The node is a pty slave. The kernel refuses any further open of a tty that has TIOCEXCL set,
// except to holders of CAP_SYS_ADMIN; the test thread gives that capability up for the life of a
// testcap::WithoutCapability (capabilities are per thread). Sync() sets the flag while this process
// holds the node and clears it when it does not, so the node refuses a second opener and takes
// the next first one; the fixture calls it at every pause of the program and before every step.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/unique_fd.h"
#include "tests/support/capability_scope.h"

namespace cmdtest {

class SingleOpenNode {
 public:
  // slavePath: the pty slave that stands for the node. The node's own descriptor, used only to
  // set and clear the flag, is opened before anyone holds the node.
  explicit SingleOpenNode(std::string slavePath)
      : path_(std::move(slavePath)), own_(open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  ~SingleOpenNode() {
    if (own_.valid()) ioctl(own_.get(), TIOCNXCL);
  }
  bool ok() const { return own_.valid(); }

  // How many descriptors of this process, other than the node's own, hold the node.
  int Holders() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path want = fs::weakly_canonical(path_, ec);
    const std::string mine = std::to_string(own_.get());
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
      if (e.path().filename() == mine) continue;
      std::error_code ec2;
      if (fs::read_symlink(e.path(), ec2) == want) ++n;
    }
    return n;
  }
  void Sync() const { ioctl(own_.get(), Holders() > 0 ? TIOCEXCL : TIOCNXCL); }

 private:
  std::string path_;
  platform::UniqueFd own_;
};

}  // namespace cmdtest
