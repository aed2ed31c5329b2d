#include "quellin/protocol/ModuleAnswer.h"

#include "platform/text_codec.h"

namespace quellin {

std::string HexPairs(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ' ';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 0x0F];
  }
  return out;
}

namespace {

// GBK text with every control character made visible as '.', so that a line feed or a zero byte
// in the answer cannot break up or cut short the box's text.
std::string PrintableText(std::span<const std::uint8_t> bytes) {
  std::string text = platform::GbkToUtf8(bytes);
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '.';
  }
  return text;
}

std::string Seconds(unsigned ms) {
  if (ms % 1000 == 0) {
    const unsigned s = ms / 1000;
    return std::to_string(s) + (s == 1 ? " second" : " seconds");
  }
  return std::to_string(ms) + " ms";
}

}  // namespace

std::string DescribeModuleAnswer(std::span<const std::uint8_t> answer, unsigned windowMs) {
  if (answer.empty())
    return "The Bluetooth module did not answer within " + Seconds(windowMs) + ".";
  const bool cut = answer.size() > kAnswerShownMax;
  const auto shown = answer.first(cut ? kAnswerShownMax : answer.size());
  std::string out = "The Bluetooth module answered (" + std::to_string(answer.size()) +
                    (answer.size() == 1 ? " byte" : " bytes") +
                    (cut ? ", the first " + std::to_string(kAnswerShownMax) + " shown" : "") +
                    ").\n";
  out += "Text: " + PrintableText(shown) + "\n";
  out += "Hexadecimal: " + HexPairs(shown);
  return out;
}

}  // namespace quellin
