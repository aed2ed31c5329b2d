// The status query ESC v and the decoding of the printer's reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "tillora/protocol/Bytes.h"

namespace tillora {

inline const Bytes kStatusQuery{0x1B, 0x76};

struct StatusFlags {
  bool Paperless = false;
  bool MovePaper = false;
  bool CutPaper = false;
  bool DrawerOpened = false;
  bool CoverOpened = false;
  bool SystemBusy = false;

  bool operator==(const StatusFlags&) const = default;
};

// The reply has no framing: it is read from the first byte received. Fewer than 4 bytes are no
// reply; byte 4 must be there but carries nothing we read, and a fifth byte is ignored.
std::optional<StatusFlags> DecodeStatusReply(const std::uint8_t* bytes, std::size_t count);
std::optional<StatusFlags> DecodeStatusReply(std::span<const std::uint8_t> reply);

}  // namespace tillora
