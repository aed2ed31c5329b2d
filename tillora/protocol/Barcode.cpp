/*
 * Turns the content box's bytes into barcode data and puts the printer's command bytes around it.
 * ParseBarcodeData cuts the content into tokens and gets one byte for each from HexGroupByte or
 * PlainTokenByte. BuildBarcodeCommand takes such data whole, while ShownData trims it to what
 * BuildBarcodeTextLine prints for the row.
 */
#include "tillora/protocol/Barcode.h"

#include <climits>
#include <cstdint>

#include "tillora/protocol/TextPrint.h"

namespace tillora {

namespace {

constexpr std::uint8_t kSpace = 0x20;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

bool IsCBlank(std::uint8_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// atoi without its undefined overflow: the value stops at INT_MAX or INT_MIN.
int AtoiSaturating(std::span<const std::uint8_t> token) {
  std::size_t i = 0;
  while (i < token.size() && IsCBlank(token[i])) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  // The limit is a magnitude, so the negative side reaches one further: 2147483648 against
  // 2147483647. It is widened before the negation because int cannot hold -INT_MIN.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long value = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    value = value * 10 + (token[i] - '0');
    // Clamping after each digit keeps value small enough that the next multiplication by ten fits
    // long long, however many digits follow.
    if (value > limit) value = limit;
  }
  return static_cast<int>(negative ? -value : value);
}

// The length of the token decides its meaning: "5" gives the character code 0x35, but "05" gives
// 5. Longer numbers wrap to eight bits, so "300" (0x12C) gives 0x2C and "-1" gives 0xFF.
std::uint8_t PlainTokenByte(std::span<const std::uint8_t> token) {
  if (token.size() == 1) return token[0];
  return static_cast<std::uint8_t>(static_cast<unsigned>(AtoiSaturating(token)) & 0xFFu);
}

}  // namespace

Bytes ParseBarcodeData(std::span<const std::uint8_t> content, bool hex) {
  Bytes data;
  std::size_t start = 0;
  auto close = [&](std::size_t end) {
    // Two separators in a row enclose an empty token, which is skipped, so extra spaces add no
    // zero bytes.
    if (end > start) {
      const auto token = content.subspan(start, end - start);
      data.push_back(hex ? HexGroupByte(token) : PlainTokenByte(token));
    }
  };
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == kSpace) {
      close(i);
      start = i + 1;
    } else if (content[i] == kCr && i + 1 < content.size() && content[i + 1] == kLf) {
      close(i);
      start = i + 2;
      // Steps over the LF as well, to match start. A CR without LF never gets here and stays part
      // of its token.
      ++i;
    }
  }
  close(content.size());  // the end of the content closes the last token
  return data;
}

Bytes ParseBarcodeData(std::string_view content, bool hex) {
  return ParseBarcodeData(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(content.data()),
                                    content.size()),
      hex);
}

Bytes ShownData(const BarcodeSymbology& row, std::span<const std::uint8_t> data) {
  std::size_t dropFront = 0;
  std::size_t dropBack = 0;
  switch (row.shown) {
    case ShownDataRule::All:
      break;
    case ShownDataRule::DropFirstAndLast:
      dropFront = 1;
      dropBack = 1;
      break;
    case ShownDataRule::DropFirstTwo:
      dropFront = 2;
      break;
  }
  // Must come before the iterators are moved, which would otherwise pass each other or leave the
  // data. Exactly two bytes under either dropping rule pass the test and give an empty result.
  if (data.size() < dropFront + dropBack) return {};
  return Bytes(data.begin() + static_cast<std::ptrdiff_t>(dropFront),
               data.end() - static_cast<std::ptrdiff_t>(dropBack));
}

Bytes BuildBarcodeCommand(std::uint8_t type, std::span<const std::uint8_t> data) {
  Bytes cmd{0x1B, 0x40, 0x1D, 0x6B, type, static_cast<std::uint8_t>(data.size() & 0xFFu)};
  cmd.insert(cmd.end(), data.begin(), data.end());
  return cmd;
}

Bytes BuildBarcodeTextLine(std::string_view label, std::span<const std::uint8_t> shownData) {
  Bytes line{0x1B, 0x40};
  line.insert(line.end(), label.begin(), label.end());
  line.push_back(0x20);
  line.insert(line.end(), shownData.begin(), shownData.end());
  line.push_back(0x0A);
  return line;
}

Bytes BuildBarHeightCommand(std::uint8_t height) {
  return {0x1D, 0x68, height};
}

}  // namespace tillora
