// The temporary addresses this process holds, kept where a thread that waits for SIGTERM, SIGINT
// and SIGHUP can give them back at once: the user-interface thread may be inside a wait of
// several seconds when the signal comes, and netlink work has no place in a signal handler.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/netlink.h"

namespace tillora {

namespace giveback {

struct Held {
  int ifindex = 0;
  platform::Ipv4Bytes address{};
  int prefixLength = 0;
  std::string ifname;
  std::string helper;  // the network helper that added it; empty when added directly
};

// Taken around every add and remove of a temporary address and around the record below, so that
// the signal thread sees each address either not yet added or recorded. Once the signal thread
// has it, it never lets go: the process ends holding it.
std::mutex& Lock();
// False once the program is ending: nothing may be added any more.
bool Accepting();
void Record(const Held& held);
void Forget(const Held& held);

// Called on the signal thread once every recorded address is given back, right before the process
// ends by the signal (its number is passed): a front-end's last words, such as the command line's
// JSON object for the interrupted command. It must add no address.
void SetBeforeEnding(void (*beforeEnding)(int signal));

// Blocks the three signals in the calling thread, which every thread started later inherits, and
// starts the thread that takes them. Call first thing in main(), before any other thread exists.
// On a signal it gives back every recorded address and then ends the process by that signal.
bool StartGiveBackOnSignals(std::string* error);

}  // namespace giveback

}  // namespace tillora
