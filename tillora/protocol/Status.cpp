#include "tillora/protocol/Status.h"

namespace tillora {

std::optional<StatusFlags> DecodeStatusReply(const std::uint8_t* bytes, std::size_t count) {
  if (bytes == nullptr || count < 4) return std::nullopt;
  StatusFlags f;
  // The only inverted flag: the bit is set while the drawer is shut.
  f.DrawerOpened = (bytes[0] & 0x04) == 0;
  f.SystemBusy = (bytes[0] & 0x08) != 0;
  f.CoverOpened = (bytes[0] & 0x20) != 0;
  f.MovePaper = (bytes[0] & 0x40) != 0;
  f.CutPaper = (bytes[1] & 0x80) != 0;
  f.Paperless = (bytes[2] & 0x08) != 0;
  return f;
}

std::optional<StatusFlags> DecodeStatusReply(std::span<const std::uint8_t> reply) {
  return DecodeStatusReply(reply.data(), reply.size());
}

}  // namespace tillora
