#include "tests/faults/process_probe.h"

#include <dirent.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_set>

#include "tests/support/net_topology.h"

// Qt's hook table (the one debugging tools use): slots 3 and 4 are called from every QObject's
// constructor and destructor.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace faulttest {
namespace {

constexpr int kHookAddQObject = 3;
constexpr int kHookRemoveQObject = 4;
using ObjectHook = void (*)(QObject*);

std::mutex& ObjectsMutex() {
  static std::mutex m;
  return m;
}
std::unordered_set<QObject*>& Objects() {
  static std::unordered_set<QObject*> objects;
  return objects;
}
ObjectHook previousAdd = nullptr;
ObjectHook previousRemove = nullptr;

void OnAdd(QObject* o) {
  {
    std::lock_guard lock(ObjectsMutex());
    Objects().insert(o);
  }
  if (previousAdd) previousAdd(o);
}
void OnRemove(QObject* o) {
  {
    std::lock_guard lock(ObjectsMutex());
    Objects().erase(o);
  }
  if (previousRemove) previousRemove(o);
}

// Before main: every QObject of the program, QApplication's own included, is seen.
const bool kTracking = [] {
  previousAdd = reinterpret_cast<ObjectHook>(qtHookData[kHookAddQObject]);
  previousRemove = reinterpret_cast<ObjectHook>(qtHookData[kHookRemoveQObject]);
  qtHookData[kHookAddQObject] = reinterpret_cast<quintptr>(&OnAdd);
  qtHookData[kHookRemoveQObject] = reinterpret_cast<quintptr>(&OnRemove);
  return true;
}();

// Caches Qt makes at their first use and keeps for the life of the program (plugin loaders, the
// mouse's device object): made during a command, they are still not left behind by it.
bool IsQtCache(const char* className) {
  return std::strcmp(className, "QFactoryLoader") == 0 ||
         std::strcmp(className, "QPointingDevice") == 0 ||
         std::strcmp(className, "QThreadPoolThread") == 0;
}

// Qt's worker pool starts a thread (with an eventfd to wake it) for tasks of Qt's own at moments
// of its choosing and keeps it idle for half a minute; the programs never use the pool.
constexpr const char* kQtPoolThread = "Thread (pooled)";
constexpr const char* kEventFd = "anon_inode:[eventfd]";

// Objects of the main thread by class (others may be half built while they are looked at).
std::map<std::string, int> QtClasses() {
  std::map<std::string, int> classes;
  std::lock_guard lock(ObjectsMutex());
  for (QObject* o : Objects()) {
    if (o->thread() != QThread::currentThread()) continue;
    const char* name = o->metaObject()->className();
    if (!IsQtCache(name)) ++classes[name];
  }
  return classes;
}

int QtTimers() {
  QAbstractEventDispatcher* dispatcher =
      QCoreApplication::instance() ? QAbstractEventDispatcher::instance() : nullptr;
  if (!dispatcher) return 0;
  std::lock_guard lock(ObjectsMutex());
  int n = 0;
  for (QObject* o : Objects()) n += static_cast<int>(dispatcher->registeredTimers(o).size());
  return n;
}

std::string IpJson(const std::vector<std::string>& args) {
  std::string out;
  if (!testnet::Ip(args, &out)) return "(ip " + args.front() + " failed: " + out + ")";
  return out;
}

}  // namespace

bool ObjectTrackingActive() {
  return kTracking;
}

ProcessSnapshot TakeSnapshot() {
  ProcessSnapshot s;
  // The directory's own descriptor is left out: it is the probe's, not the program's.
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (const dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      const int fd = std::atoi(e->d_name);
      if (fd == dirfd(dir)) continue;
      char target[512];
      const std::string link = std::string("/proc/self/fd/") + e->d_name;
      const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
      if (n < 0) continue;
      const std::string what(target, static_cast<std::size_t>(n));
      if (what == kEventFd) continue;
      s.fds[fd] = what;
      if (what == "anon_inode:[timerfd]") ++s.timerfds;
    }
    closedir(dir);
  }
  // Objects whose deletion was deferred go now, as they would at the next turn of the loop.
  if (QCoreApplication::instance())
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(tasks)) {
      if (e->d_name[0] == '.') continue;
      std::string name;
      if (FILE* f =
              std::fopen(("/proc/self/task/" + std::string(e->d_name) + "/comm").c_str(), "r")) {
        char buf[64] = {};
        if (std::fgets(buf, sizeof buf, f)) name = buf;
        std::fclose(f);
      }
      if (!name.empty() && name.back() == '\n') name.pop_back();
      if (name == kQtPoolThread) continue;
      ++s.threads;
      ++s.threadNames[name];
    }
    closedir(tasks);
  }
  s.qtClasses = QtClasses();
  for (const auto& [name, n] : s.qtClasses) s.qtObjects += n;
  s.qtTimers = QtTimers();
  s.net = IpJson({"-j", "addr", "show"}) + "\n" + IpJson({"-j", "route", "show", "table", "all"}) +
          "\n" + IpJson({"-j", "neigh", "show", "nud", "permanent"});
  return s;
}

std::vector<std::string> LeftBehind(const ProcessSnapshot& before, const ProcessSnapshot& after) {
  std::vector<std::string> left;
  for (const auto& [fd, target] : after.fds) {
    auto it = before.fds.find(fd);
    if (it == before.fds.end() || it->second != target)
      left.push_back("descriptor " + std::to_string(fd) + " -> " + target);
  }
  if (after.fds.size() > before.fds.size())
    left.push_back("descriptors " + std::to_string(before.fds.size()) + " -> " +
                   std::to_string(after.fds.size()));
  if (after.threads > before.threads) {
    std::string which;
    for (const auto& [name, n] : after.threadNames) {
      auto it = before.threadNames.find(name);
      const int was = it == before.threadNames.end() ? 0 : it->second;
      if (n > was) which += " \"" + name + "\" +" + std::to_string(n - was);
    }
    left.push_back("threads " + std::to_string(before.threads) + " -> " +
                   std::to_string(after.threads) + ":" + which);
  }
  if (after.qtObjects > before.qtObjects) {
    std::string which;
    for (const auto& [name, n] : after.qtClasses) {
      auto it = before.qtClasses.find(name);
      const int was = it == before.qtClasses.end() ? 0 : it->second;
      if (n > was) which += " " + name + " +" + std::to_string(n - was);
    }
    left.push_back("QObjects " + std::to_string(before.qtObjects) + " -> " +
                   std::to_string(after.qtObjects) + ":" + which);
  }
  if (after.qtTimers > before.qtTimers)
    left.push_back("Qt timers " + std::to_string(before.qtTimers) + " -> " +
                   std::to_string(after.qtTimers));
  if (after.timerfds > before.timerfds)
    left.push_back("timerfds " + std::to_string(before.timerfds) + " -> " +
                   std::to_string(after.timerfds));
  if (after.net != before.net)
    left.push_back("network configuration:\n" + before.net + "\n  became\n" + after.net);
  return left;
}

}  // namespace faulttest
