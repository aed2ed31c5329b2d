/*
 * Moves the process into a network namespace of its own and brings loopback up there, remembering
 * success in a static flag so that repeated calls do nothing more.
 */
#include "netns.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace testnet {

bool EnterPrivateNetns(std::string* why) {
  static bool entered = false;
  if (entered) return true;
  if (unshare(CLONE_NEWNET) != 0) {
    *why = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
    return false;
  }
  // A new namespace starts with lo down: bring it up so 127.0.0.1 works.
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    *why = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  ifreq ifr{};
  std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
  if (ok) {
    ifr.ifr_flags |= IFF_UP;
    ok = ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
  }
  if (!ok) *why = std::string("bringing lo up: ") + std::strerror(errno);
  close(s);
  // Set only once both steps have worked: a call after a failed lo setup unshares again, while one
  // after success must not, or it would leave behind the links made so far.
  entered = ok;
  return ok;
}

bool RequireNetns() {
  const char* ci = std::getenv("CI");
  return ci && std::strcmp(ci, "true") == 0;
}

}  // namespace testnet
