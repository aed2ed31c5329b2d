// The netlink module opened for as long as someone holds it. The first holder opens it, the last
// one to let go closes it again, and with it the netlink libraries leave the process.
#pragma once

#include <memory>
#include <string>

struct tillora_netlink_ops;

namespace platform {

class NetlinkModule {
 public:
  // The module of this program's own tree: installed, PREFIX/<libdir>/tillora beside PREFIX/bin;
  // built, the same place relative to the program's folder. Null when it cannot be opened or is
  // no module of this program's kind; *error then says why (the loader's own words where it
  // gave some).
  static std::shared_ptr<const NetlinkModule> Acquire(std::string* error);
  // The same for the module at this absolute path.
  static std::shared_ptr<const NetlinkModule> AcquireAt(const std::string& path,
                                                        std::string* error);
  // Where the program's own module lies (empty when this program's place is unknown).
  static std::string OwnPath();

  ~NetlinkModule();
  NetlinkModule(const NetlinkModule&) = delete;
  NetlinkModule& operator=(const NetlinkModule&) = delete;

  const tillora_netlink_ops& ops() const { return *ops_; }
  const std::string& path() const { return path_; }

 private:
  NetlinkModule(void* handle, const tillora_netlink_ops* ops, std::string path)
      : handle_(handle), ops_(ops), path_(std::move(path)) {}

  void* handle_;
  const tillora_netlink_ops* ops_;
  std::string path_;
};

}  // namespace platform
