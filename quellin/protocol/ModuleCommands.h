// The Bluetooth module's setup commands. Each begins with US DC1 and a function byte; the two
// settings go on with a length byte and the text's bytes (no terminator).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quellin {

using Bytes = std::vector<std::uint8_t>;

// Head of a setting: US DC1, the function, the length. The text follows in a write of its own.
constexpr std::size_t kSettingHeadSize = 4;

// The longest text the length byte can count. A longer one would reach the module with L as its
// length modulo 256 and the surplus read as further commands: callers refuse it
// (SettingTextFits) and send nothing.
constexpr std::size_t kSettingTextMax = 255;
inline bool SettingTextFits(std::span<const std::uint8_t> text) {
  return text.size() <= kSettingTextMax;
}

// US DC1 08 L, then the name. L is the byte count modulo 256 (only a text that fits gives the
// true length).
Bytes BuildNameSetCommand(std::span<const std::uint8_t> name);

// US DC1 09 L, then the password, with L as above.
Bytes BuildPasswordSetCommand(std::span<const std::uint8_t> password);

// US DC1 0A: the module answers with its pairing password.
inline constexpr std::array<std::uint8_t, 3> kPairingPasswordQuery = {0x1F, 0x11, 0x0A};

}  // namespace quellin
