// How long a write to a printer port may take before it counts as failed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tillora {

// 1000 ms per byte plus 1000 ms (the write time-outs of a serial port), at most 60 s for one
// write: a printer that is out of paper or offline must end in a message, not a frozen window.
// 64-bit all through: no length makes it wrap.
inline std::uint64_t PrinterWriteDeadlineMs(std::size_t length) {
  constexpr std::uint64_t kPerByteMs = 1000;
  constexpr std::uint64_t kConstantMs = 1000;
  constexpr std::uint64_t kMaxMs = 60000;
  const std::uint64_t bytes = std::min<std::uint64_t>(length, kMaxMs / kPerByteMs);
  return std::min(kPerByteMs * bytes + kConstantMs, kMaxMs);
}

}  // namespace tillora
