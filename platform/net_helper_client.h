// Runs the network helper (the small program that holds CAP_NET_ADMIN) for one request and reads
// its answer: "ok", or "error: " and the reason in words.
#pragma once

#include <string>
#include <vector>

namespace platform {

class NetHelperClient {
 public:
  explicit NetHelperClient(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  // The helper exists and this user may run it (members of its group only).
  bool usable() const;
  // One request; true on "ok". Otherwise *error holds the helper's words, or why it did not run.
  // The helper gets an empty environment: nothing of the caller's may steer it.
  bool Run(const std::vector<std::string>& args, std::string* error) const;

 private:
  std::string path_;
};

}  // namespace platform
