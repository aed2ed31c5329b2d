// The program's one link handle. It is zero (no port), the invalid-handle value (a printer node
// was found but could not be opened; the window still shows itself connected), or an open port
// or device whose descriptor it owns.
#pragma once

#include <cstdint>

#include "platform/unique_fd.h"

namespace quellin {

// The link's write time-outs, in milliseconds: a write of n bytes may take
// writeTotalMultiplier * n + writeTotalConstant before it gives up. Reads have none: the query
// listens for a window of its own (ReadAnswer).
struct CommTimeouts {
  std::uint32_t writeTotalMultiplier = 0;
  std::uint32_t writeTotalConstant = 0;
};

class CLinkHandle {
 public:
  CLinkHandle() = default;
  explicit CLinkHandle(platform::UniqueFd fd);
  static CLinkHandle Invalid();

  bool IsZero() const { return kind_ == Kind::Zero; }
  bool IsInvalid() const { return kind_ == Kind::Invalid; }
  bool IsOpen() const { return kind_ == Kind::Open; }
  int fd() const { return fd_.get(); }  // -1 unless open

  // Closes what is open; the handle is zero afterwards, whatever it was.
  void Close();

  // The time-outs that later writes keep to (none before they are set: writes wait as long as
  // the device does).
  void SetTimeouts(const CommTimeouts& timeouts);
  const CommTimeouts* timeouts() const { return hasTimeouts_ ? &timeouts_ : nullptr; }

 private:
  enum class Kind { Zero, Invalid, Open };
  Kind kind_ = Kind::Zero;
  platform::UniqueFd fd_;
  CommTimeouts timeouts_;
  bool hasTimeouts_ = false;
};

}  // namespace quellin
