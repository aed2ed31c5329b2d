// The printer's status reply: read from its first byte, nothing for fewer than four bytes, the
// six flags from their bits in the first three bytes and from nothing else.
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tillora/protocol/Status.h"

using namespace tillora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly the input's bytes, so that a read past the reply is caught.
  const std::vector<std::uint8_t> reply(data, data + size);
  const auto flags = DecodeStatusReply(reply);
  FUZZ_CHECK(flags.has_value() == (size >= 4));
  FUZZ_CHECK(DecodeStatusReply(reply.data(), reply.size()) == flags);
  if (!flags) return 0;

  FUZZ_CHECK(flags->DrawerOpened == !(data[0] & 0x04));
  FUZZ_CHECK(flags->SystemBusy == !!(data[0] & 0x08));
  FUZZ_CHECK(flags->CoverOpened == !!(data[0] & 0x20));
  FUZZ_CHECK(flags->MovePaper == !!(data[0] & 0x40));
  FUZZ_CHECK(flags->CutPaper == !!(data[1] & 0x80));
  FUZZ_CHECK(flags->Paperless == !!(data[2] & 0x08));

  // Every other bit, byte 4 and anything after it change nothing.
  std::vector<std::uint8_t> other(reply);
  other[0] ^= static_cast<std::uint8_t>(~(0x04 | 0x08 | 0x20 | 0x40));
  other[1] ^= 0x7F;
  other[2] ^= static_cast<std::uint8_t>(~0x08);
  for (std::size_t i = 3; i < other.size(); ++i) other[i] ^= 0xFF;
  FUZZ_CHECK(DecodeStatusReply(other) == flags);
  FUZZ_CHECK(DecodeStatusReply(reply.data(), 4) == flags);
  FUZZ_CHECK(!DecodeStatusReply(reply.data(), 3));
  FUZZ_CHECK(!DecodeStatusReply(nullptr, size));
  return 0;
}
