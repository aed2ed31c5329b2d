/*
 * Turns bytes into hex text and back, and scans a buffer for whichever of two byte values comes
 * next. The text functions keep no state; the finder remembers the last hit for each value, so p
 * must only move forward within one buffer.
 */
#include "tools/printer-sim/hex.h"

#include <cstring>

namespace printersim {

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

const std::uint8_t* TwoByteFinder::Next(const std::uint8_t* p) {
  auto find = [&](const std::uint8_t*& cached, std::uint8_t value) {
    // A hit behind p is stale and searched for again; end_ means the value does not occur again,
    // so that search is never repeated.
    if (cached == nullptr || (cached < p && cached != end_)) {
      const void* at = std::memchr(p, value, static_cast<std::size_t>(end_ - p));
      cached = at ? static_cast<const std::uint8_t*>(at) : end_;
    }
    return cached;
  };
  const std::uint8_t* a = find(next_a_, a_);
  const std::uint8_t* b = find(next_b_, b_);
  return a < b ? a : b;
}

std::string ToHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

std::optional<Bytes> ParseHexBytes(std::string_view text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (high >= 0) return std::nullopt;  // a blank may not split a pair
      continue;
    }
    int v = DigitValue(c);
    if (v < 0) return std::nullopt;
    if (high < 0) {
      high = v;
    } else {
      // high is 0 to 15 here: "1B" gives 1 << 4 | 11 = 0x1B.
      out.push_back(static_cast<std::uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  if (high >= 0 || out.empty()) return std::nullopt;
  return out;
}

}  // namespace printersim
