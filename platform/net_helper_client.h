// Runs the network helper (the small program that holds CAP_NET_ADMIN) for one request and reads
// its answer: "ok", or "error: " and the reason in words.
#pragma once

#include <string>
#include <vector>

namespace platform {

class NetHelperClient {
 public:
  // An answer later than this ends the helper: the caller may hold locks while it waits.
  static constexpr int kAnswerTimeoutMs = 5000;

  explicit NetHelperClient(std::string path, int timeoutMs = kAnswerTimeoutMs)
      : path_(std::move(path)), timeoutMs_(timeoutMs) {}

  const std::string& path() const { return path_; }
  // The helper exists, this user may run it, and started from here it would hold CAP_NET_ADMIN
  // (its file capability, not mounted nosuid, allowed by the bounding set). *why says what is
  // missing.
  bool usable(std::string* why = nullptr) const;
  // One request; true on "ok". Otherwise *error holds the helper's words, or why it did not run
  // or answer in time. *refused is set when the kernel refused the helper the right itself
  // ("Operation not permitted"): the helper does not really hold the capability.
  // The helper gets an empty environment, an empty signal mask and default signal actions:
  // nothing of the caller's may steer it, and it can always be ended.
  bool Run(const std::vector<std::string>& args, std::string* error, bool* refused = nullptr) const;

 private:
  std::string path_;
  int timeoutMs_;
};

}  // namespace platform
