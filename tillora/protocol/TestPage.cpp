/*
 * Assembles the test page as one buffer: the decoded page, the date and time as ASCII text, the
 * decoded closing part and an LF. Both fixed parts are kept as hexadecimal text and go through
 * HexPairsToBytes, which checks no digits.
 */
#include "tillora/protocol/TestPage.h"

#include <cstdint>
#include <string>

namespace tillora {

namespace {

unsigned NibbleValue(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  // Works for 0-9 and capital A-F only: 'B' gives 0x42 - 0x37 = 11, while 'b' would give 43 and
  // spill into the upper half of the byte.
  return c > '9' ? c - 0x37u : c - 0x30u;
}

}  // namespace

Bytes HexPairsToBytes(std::string_view hex) {
  Bytes out;
  out.reserve(hex.size() / 2);
  // The bound i + 1 leaves out a last character that has no partner.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const unsigned value = 16u * NibbleValue(hex[i]) + NibbleValue(hex[i + 1]);
    out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
  }
  return out;
}

Bytes BuildTestPage(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                    unsigned second) {
  Bytes page = HexPairsToBytes(kTestPageHex);
  // The numbers are not padded with zeros: 5 March 2024, 09:07:00 is printed as "2024-3-5 9:7:0".
  const std::string date = std::to_string(year) + '-' + std::to_string(month) + '-' +
                           std::to_string(day) + ' ' + std::to_string(hour) + ':' +
                           std::to_string(minute) + ':' + std::to_string(second);
  page.insert(page.end(), date.begin(), date.end());
  const Bytes closing = HexPairsToBytes(kTestPageClosingHex);
  page.insert(page.end(), closing.begin(), closing.end());
  page.push_back(0x0A);
  return page;
}

}  // namespace tillora
