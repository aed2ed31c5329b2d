// The temporary addresses this process holds, kept where a thread that waits for SIGTERM, SIGINT
// and SIGHUP can give them back at once: the user-interface thread may be inside a wait of
// several seconds when the signal comes, and netlink work has no place in a signal handler.
#pragma once

#include <signal.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/netlink.h"

namespace tillora {

namespace giveback {

// The signals that end a program of ours as the person or the system asks.
inline constexpr std::array<int, 3> kEndingSignals = {SIGTERM, SIGINT, SIGHUP};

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
// False once the program is ending, or when nothing would give an address back: nothing may be
// added then. WhyNotAccepting() says which.
bool Accepting();
const char* WhyNotAccepting();
// For a process whose ending signals give nothing back (no thread waits for them): from now on
// every attempt to add a temporary address fails, rather than leave one behind on a signal.
void RefuseAdding();
void Record(const Held& held);
void Forget(const Held& held);

// Called on the signal thread once every recorded address is given back, right before the process
// ends by the signal (its number is passed): a front-end's last words, such as the command line's
// JSON object for the interrupted command. It must add no address.
void SetBeforeEnding(void (*beforeEnding)(int signal));

// A second from now the process ends with status 128 + sig, whatever it is doing then (a write
// to a pipe nobody reads never returns). Safe in a signal handler.
void EndWithinASecond(int sig);

// Ends the process as the signal's default would have (the parent sees which signal it was),
// after say(sig), when given, has had its words: a second at most, since its output may be a pipe
// nobody reads. Safe in a signal handler when say is.
[[noreturn]] void EndBySignal(int sig, void (*say)(int signal));

// Blocks the three signals in the calling thread, which every thread started later inherits, and
// starts the thread that takes them. Call first thing in main(), before any other thread exists.
// On a signal it gives back every recorded address and then ends the process by that signal.
bool StartGiveBackOnSignals(std::string* error);

}  // namespace giveback

}  // namespace tillora
