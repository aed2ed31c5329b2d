#include "tests/faults/process_probe.h"

#include <dirent.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <cstdlib>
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

int QtTimers() {
  QAbstractEventDispatcher* dispatcher =
      QCoreApplication::instance() ? QAbstractEventDispatcher::instance() : nullptr;
  if (!dispatcher) return 0;
  std::lock_guard lock(ObjectsMutex());
  int n = 0;
  for (QObject* o : Objects()) n += static_cast<int>(dispatcher->registeredTimers(o).size());
  return n;
}

int CountEntries(const char* dir) {
  std::error_code ec;
  int n = 0;
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++n;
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

ProcessSnapshot TakeSnapshot(bool withNet) {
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
      s.fds[fd] = std::string(target, static_cast<std::size_t>(n));
      if (s.fds[fd] == "anon_inode:[timerfd]") ++s.timerfds;
    }
    closedir(dir);
  }
  s.threads = CountEntries("/proc/self/task");
  s.qtTimers = QtTimers();
  if (withNet) {
    s.net = IpJson({"-j", "addr", "show"}) + "\n" +
            IpJson({"-j", "route", "show", "table", "all"}) + "\n" +
            IpJson({"-j", "neigh", "show", "nud", "permanent"});
  }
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
  if (after.threads > before.threads)
    left.push_back("threads " + std::to_string(before.threads) + " -> " +
                   std::to_string(after.threads));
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
