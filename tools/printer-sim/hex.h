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

// Finds the next a or b in [p, end) (end when neither is there). The positions found stay valid
// for the next calls with a later p, so scanning a whole buffer this way costs one pass per byte
// value, however the two are spread.
class TwoByteFinder {
 public:
  TwoByteFinder(const std::uint8_t* end, std::uint8_t a, std::uint8_t b)
      : end_(end), a_(a), b_(b) {}
  const std::uint8_t* Next(const std::uint8_t* p);

 private:
  const std::uint8_t* end_;
  std::uint8_t a_, b_;
  const std::uint8_t* next_a_ = nullptr;  // nullptr: not searched yet from this side
  const std::uint8_t* next_b_ = nullptr;
};

// Upper-case pairs without separators: 1B 40 00 -> "1B4000".
std::string ToHex(std::span<const std::uint8_t> bytes);

// Pairs of hex digits, blanks allowed between pairs ("14000000", "14 00 00 00"). None for an odd
// digit count, any other character, or no digits at all.
std::optional<Bytes> ParseHexBytes(std::string_view text);

}  // namespace printersim
