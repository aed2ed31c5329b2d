/*
 * Keeps the handle's kind in step with the descriptor it owns as it is opened, closed or marked
 * invalid.
 */
#include "quellin/links/LinkHandle.h"

#include <utility>

#include "platform/serial.h"

namespace quellin {

CLinkHandle::CLinkHandle(platform::UniqueFd fd) : fd_(std::move(fd)) {
  kind_ = fd_.valid() ? Kind::Open : Kind::Zero;
}

CLinkHandle CLinkHandle::Invalid() {
  CLinkHandle h;
  h.kind_ = Kind::Invalid;
  return h;
}

void CLinkHandle::Close() {
  platform::CloseCharDevice(fd_);
  kind_ = Kind::Zero;
  // Time-outs last for one opening; the next must set its own.
  hasTimeouts_ = false;
}

void CLinkHandle::SetTimeouts(const CommTimeouts& timeouts) {
  timeouts_ = timeouts;
  hasTimeouts_ = true;
}

}  // namespace quellin
