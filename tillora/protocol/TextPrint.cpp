/*
 * Turns hexadecimal text into bytes and wraps a body into a print job. ParseHexText gathers
 * characters into groups and lets HexGroupByte reduce each to a byte, refusing nothing.
 * FindInvalidHexChar walks the text separately with the same view of CR LF and reports the first
 * character that is not allowed; the parser does not call it, so checking is up to the caller.
 */
#include "tillora/protocol/TextPrint.h"

namespace tillora {

namespace {

constexpr std::uint8_t kSpace = 0x20;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

// Bytes 128-255 fall into the first branch, as they would as signed characters; the result only
// matters modulo 256, where both readings agree.
int DigitValue(std::uint8_t c) {
  if (c <= '9' || c >= 0x80) return c - 48;
  if (c <= 'F') return c - 55;
  return c - 87;
}

bool IsHexDigit(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::uint8_t HexGroupByte(std::span<const std::uint8_t> group) {
  const std::size_t n = group.size();
  if (n == 0) return 0;
  // DigitValue can be negative; the conversion to unsigned and the mask bring it into 0-255, so
  // '/' (47 - 48 = -1) gives FF.
  const unsigned low = static_cast<unsigned>(DigitValue(group[n - 1])) & 0xFFu;
  if (n == 1) return static_cast<std::uint8_t>(low);
  const unsigned high = (16u * static_cast<unsigned>(DigitValue(group[n - 2]))) & 0xFFu;
  // For valid digits the two halves do not overlap: "A1B" uses only '1' and 'B', and 0x10 | 0x0B
  // gives 0x1B.
  return static_cast<std::uint8_t>(high | low);
}

Bytes ParseHexText(std::span<const std::uint8_t> text) {
  Bytes out;
  Bytes group;
  // Position text.size() stands for the space that closes the last group.
  auto at = [&](std::size_t i) -> std::uint8_t { return i < text.size() ? text[i] : kSpace; };
  // One step past the text, so that the closing space is processed like any other and the last
  // group needs no code of its own after the loop.
  const std::size_t end = text.size() + 1;
  for (std::size_t i = 0; i < end; ++i) {
    const std::uint8_t c = at(i);
    const bool crlf = c == kCr && i + 1 < text.size() && text[i + 1] == kLf;
    if (c == kSpace || crlf) {
      // An empty group comes from neighbouring separators and must not reach HexGroupByte, which
      // would turn it into a 00 byte.
      if (!group.empty()) out.push_back(HexGroupByte(group));
      group.clear();
      if (crlf) ++i;
      continue;
    }
    group.push_back(c);
    // Even a space is skipped here and so does not close the group. In "4", CR, "X1" the group
    // becomes '4', CR, '1', and its last two characters give D1.
    if (c == kCr) ++i;  // a lone CR swallows the character after it
  }
  return out;
}

Bytes ParseHexText(std::string_view text) {
  return ParseHexText(AsBytes(text));
}

std::optional<std::size_t> FindInvalidHexChar(std::span<const std::uint8_t> text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t c = text[i];
    if (c == kCr) {
      if (i + 1 < text.size() && text[i + 1] == kLf) {
        ++i;
        continue;
      }
      // Points at the character ParseHexText would skip, not at the CR itself. The result can
      // equal text.size(), so test it before using it as an index.
      return i + 1;
    }
    if (c != kSpace && !IsHexDigit(c)) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> FindInvalidHexChar(std::string_view text) {
  return FindInvalidHexChar(AsBytes(text));
}

Bytes BuildTextPrintCommand(std::span<const std::uint8_t> body) {
  Bytes job{0x1B, 0x40};
  job.insert(job.end(), body.begin(), body.end());
  job.push_back(0x0A);
  return job;
}

}  // namespace tillora
