// What the module sent back to the pairing password query, put into words for a message box.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quellin {

// An answer longer than this is cut there: the box has to stay readable.
constexpr std::size_t kAnswerShownMax = 1024;

// "The Bluetooth module answered (N bytes).", then the bytes as GBK text (control characters as
// '.') and as hexadecimal pairs. An empty answer says that none came within windowMs.
std::string DescribeModuleAnswer(std::span<const std::uint8_t> answer, unsigned windowMs);

// "1F 11 0A": two upper-case digits per byte, one blank between.
std::string HexPairs(std::span<const std::uint8_t> bytes);

}  // namespace quellin
