/*
 * Turns SIGTERM and SIGINT into data on a descriptor and names the one that was read.
 */
#include "tools/printer-sim/signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace printersim {

platform::UniqueFd TakeExitSignals(std::string* why) {
  signal(SIGPIPE, SIG_IGN);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  // Threads inherit the mask, so this has to run before others start; a thread without it could
  // take the signal by its default action and end the process.
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) {
    *why = std::string("sigprocmask: ") + std::strerror(errno);
    return {};
  }
  platform::UniqueFd fd(signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
  if (!fd.valid()) *why = std::string("signalfd: ") + std::strerror(errno);
  return fd;
}

std::string ReadSignalName(int fd) {
  signalfd_siginfo info{};
  if (read(fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return "?";
  switch (info.ssi_signo) {
    case SIGTERM:
      return "TERM";
    case SIGINT:
      return "INT";
    default:
      return std::to_string(info.ssi_signo);
  }
}

}  // namespace printersim
