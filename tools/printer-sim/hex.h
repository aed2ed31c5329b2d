// Hexadecimal text for the log and the control channel.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace printersim {

using Bytes = std::vector<std::uint8_t>;

// Upper-case pairs without separators: 1B 40 00 -> "1B4000".
std::string ToHex(std::span<const std::uint8_t> bytes);

// Pairs of hex digits, blanks allowed between pairs ("14000000", "14 00 00 00"). None for an odd
// digit count, any other character, or no digits at all.
std::optional<Bytes> ParseHexBytes(std::string_view text);

}  // namespace printersim
