#include <dlfcn.h>

#include <map>
#include <mutex>
#include <utility>

#include "platform/fs.h"
#include "platform/netlink_module.h"
#include "platform/netlink_ops.h"

namespace platform {
namespace {

std::mutex& OpenLock() {
  static std::mutex mutex;
  return mutex;
}

// The module of each path while someone holds it. Never destroyed: a holder may still let go
// while the program's static objects are being destroyed.
std::map<std::string, std::weak_ptr<const NetlinkModule>>& Open() {
  static auto* open = new std::map<std::string, std::weak_ptr<const NetlinkModule>>;
  return *open;
}

std::string LoaderError(const std::string& path) {
  const char* words = dlerror();
  return words ? std::string(words) : path + ": the loader gave no reason";
}

}  // namespace

std::string NetlinkModule::OwnPath() {
  return BesideOwnExecutable(TILLORA_NETLINK_MODULE_FROM_PROGRAM).value_or("");
}

std::shared_ptr<const NetlinkModule> NetlinkModule::Acquire(std::string* error) {
  const std::string path = OwnPath();
  if (path.empty()) {
    if (error) *error = "the netlink module: this program's own place is unknown (/proc/self/exe)";
    return nullptr;
  }
  return AcquireAt(path, error);
}

std::shared_ptr<const NetlinkModule> NetlinkModule::AcquireAt(const std::string& path,
                                                              std::string* error) {
  std::lock_guard<std::mutex> lock(OpenLock());
  if (auto held = Open()[path].lock()) return held;
  // Only an absolute path: a bare name would send the loader through its search path.
  if (path.empty() || path[0] != '/') {
    if (error) *error = "the netlink module: \"" + path + "\" is no absolute path";
    return nullptr;
  }
  // Its own symbols stay its own, and every one is bound now: a module that cannot be bound
  // fails here, not in the middle of an address change.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (error) *error = LoaderError(path);
    return nullptr;
  }
  dlerror();
  auto get = reinterpret_cast<tillora_netlink_ops_fn>(dlsym(handle, TILLORA_NETLINK_OPS_SYMBOL));
  std::string why;
  const tillora_netlink_ops* ops = nullptr;
  if (!get) {
    why = LoaderError(path);
  } else if (!(ops = get())) {
    why = path + ": the module offers no netlink operations";
  } else if (ops->version != TILLORA_NETLINK_OPS_VERSION) {
    why = path + ": netlink operations of version " + std::to_string(ops->version) +
          ", this program needs version " + std::to_string(TILLORA_NETLINK_OPS_VERSION);
  } else if (ops->size < sizeof(tillora_netlink_ops)) {
    why = path + ": its table of netlink operations is shorter than this program needs";
  }
  if (!why.empty()) {
    dlclose(handle);
    if (error) *error = why;
    return nullptr;
  }
  std::shared_ptr<const NetlinkModule> module(new NetlinkModule(handle, ops, path));
  Open()[path] = module;
  return module;
}

NetlinkModule::~NetlinkModule() {
  dlclose(handle_);
}

}  // namespace platform
