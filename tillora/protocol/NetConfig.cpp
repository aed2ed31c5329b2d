/*
 * Builds the byte sequences that set a printer's address or Ethernet ID, and checks the guard text
 * that goes into the preamble. BuildConfigPreamble puts every guard through ValidateConfigGuard
 * first, the default one included. The set-address and set-ID builders only place their four bytes
 * in the order given; they do not add the preamble themselves.
 */
#include "tillora/protocol/NetConfig.h"

namespace tillora {

std::optional<std::string> ValidateConfigGuard(std::string_view text) {
  if (text.size() != kConfigGuardLength) {
    return "The configuration guard must be exactly 16 characters long, not " +
           std::to_string(text.size()) + ".";
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c > 0x7E) {
      // The position in the message counts from 1, unlike the index i.
      return "The configuration guard may hold only printable ASCII characters; character " +
             std::to_string(i + 1) + " is not one.";
    }
  }
  return std::nullopt;
}

Bytes BuildConfigPreamble(std::string_view guard) {
  // The optional holds a value when there is an error text, so a true condition means the guard
  // was refused.
  if (ValidateConfigGuard(guard)) return {};
  Bytes preamble{0x1F, 0x1B, 0x1F, 0x03, 0x04, 0x05, 0x06, 0x10};
  preamble.insert(preamble.end(), guard.begin(), guard.end());
  return preamble;
}

// Filled at run time during start-up. A static object in another source file must not read it in
// its own initialisation, since the order between files is not fixed.
const Bytes kConfigPreamble = BuildConfigPreamble(kDefaultConfigGuard);

Bytes BuildSetAddressLong(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return {0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x50, a, b, c, d};
}

Bytes BuildSetAddressShort(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return {0x1B, 0x1F, 0x22, a, b, c, d};
}

Bytes BuildSetIdLong(std::uint8_t i1, std::uint8_t i2, std::uint8_t i3, std::uint8_t i4) {
  return {0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x44, 0x00, 0xCA, i1, i2, i3, i4};
}

Bytes BuildSetIdShort(std::uint8_t i1, std::uint8_t i2, std::uint8_t i3, std::uint8_t i4) {
  return {0x1B, 0x1F, 0x33, i1, i2, i3, i4};
}

}  // namespace tillora
