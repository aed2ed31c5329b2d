// The Bluetooth module's setup commands. Each begins with US DC1 and a function byte; the two
// settings go on with a length byte and the text's bytes (no terminator).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Head of a setting: US DC1, the function, the length. The text follows in a write of its own.
constexpr std::size_t kSettingHeadSize = 4;

// US DC1 08 L, then the name. L is the byte count modulo 256: the module takes the length from
// one byte, and a longer text still goes out whole.
Bytes BuildNameSetCommand(std::span<const std::uint8_t> name);

// US DC1 09 L, then the password, with L as above.
Bytes BuildPasswordSetCommand(std::span<const std::uint8_t> password);

// US DC1 0A: the module answers with its pairing password.
inline constexpr std::array<std::uint8_t, 3> kPairingPasswordQuery = {0x1F, 0x11, 0x0A};
