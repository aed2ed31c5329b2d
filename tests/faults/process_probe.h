// What a command may leave behind in this process and on this computer: open descriptors,
// threads, Qt timers, timerfds, and the network namespace's addresses, routes and static
// neighbour rows. A snapshot before and one after a command must compare equal.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace faulttest {

struct ProcessSnapshot {
  std::map<int, std::string> fds;          // descriptor -> what it names ("socket:[123]", a path)
  int threads = 0;                         // entries of /proc/self/task
  std::map<std::string, int> threadNames;  // threads by name
  int qtObjects = 0;                       // live QObjects (widgets, timers, sockets of Qt)
  std::map<std::string, int> qtClasses;    // live QObjects by class
  int qtTimers = 0;  // timers registered with the main thread's event dispatcher
  int timerfds = 0;  // descriptors that are timerfds
  std::string net;   // `ip -j` addr, route (all tables), permanent neighbours
};

// The state now, the namespace's network configuration asked of iproute2 (a few child processes).
ProcessSnapshot TakeSnapshot();

// Differences that count as something left behind: descriptors that were not there before,
// more threads, more QObjects, more Qt timers or timerfds, another network configuration.
// Descriptors that the test's own stand-ins closed in between (a pty's far side) are not a leak.
// Empty when clean.
std::vector<std::string> LeftBehind(const ProcessSnapshot& before, const ProcessSnapshot& after);

// Live QObjects are tracked from program start (through Qt's object hooks), so that the timers
// of every object can be counted, also of objects no widget tree reaches.
bool ObjectTrackingActive();

}  // namespace faulttest
