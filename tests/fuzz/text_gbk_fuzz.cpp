// GBK both ways. Bytes to text: well-formed UTF-8, at most three bytes per input byte, the same
// text the virtual printer's own reader gives, and back to the same bytes where every byte was
// understood. Text to bytes: at most two bytes per character, always well-formed GBK, each
// character back as itself or as '?', and the byte-offset mapping consistent with the encoding.
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/printer-sim/gbk_text.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The characters of UTF-8 text, each malformed byte standing alone.
std::vector<std::string> Units(std::string_view s) {
  std::vector<std::string> units;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 1;
    for (std::size_t n = 4; n >= 2; --n) {
      if (s.size() - i >= n && fuzz::CountUtf8(s.substr(i, n)) == 1) {
        len = n;
        break;
      }
    }
    units.emplace_back(s.substr(i, len));
    i += len;
  }
  return units;
}

void CheckDecode(std::span<const std::uint8_t> gbk) {
  const std::string text = platform::GbkToUtf8(gbk);
  FUZZ_CHECK(fuzz::CountUtf8(text) >= 0);
  FUZZ_CHECK(text.size() <= 3 * gbk.size());
  FUZZ_CHECK(fuzz::CountUtf8(text) <= static_cast<long>(gbk.size()));

  // The virtual printer's log shows the same characters, with '?' for what is not GBK.
  std::string marked;
  for (std::size_t p = 0; p < text.size();) {
    const bool replacement = text.compare(p, kReplacement.size(), kReplacement) == 0;
    marked += replacement ? '?' : text[p];
    p += replacement ? kReplacement.size() : 1;
  }
  FUZZ_CHECK(printersim::GbkToUtf8(printersim::Bytes(gbk.begin(), gbk.end())) == marked);

  if (text.find(kReplacement) == std::string::npos) {
    const auto back = platform::ToGbk(text);
    FUZZ_CHECK(std::equal(back.begin(), back.end(), gbk.begin(), gbk.end()));
  }
}

void CheckEncode(std::string_view utf8) {
  const auto gbk = platform::ToGbk(utf8);
  const auto units = Units(utf8);
  FUZZ_CHECK(gbk.size() <= 2 * units.size());
  FUZZ_CHECK(gbk.size() >= units.size());

  // What goes to the printer is GBK through and through, one character per input character.
  const std::string back = platform::GbkToUtf8(gbk);
  FUZZ_CHECK(back.find(kReplacement) == std::string::npos);
  const auto backUnits = Units(back);
  FUZZ_CHECK(backUnits.size() == units.size());
  for (std::size_t i = 0; i < units.size(); ++i)
    FUZZ_CHECK(backUnits[i] == units[i] || backUnits[i] == "?");

  // Offsets into the bytes map to the character that holds them, in order.
  std::size_t previous = 0;
  for (std::size_t offset = 0; offset <= gbk.size() && offset < 64; ++offset) {
    const std::size_t index = platform::GbkOffsetToCharIndex(utf8, offset);
    FUZZ_CHECK(index >= previous);
    FUZZ_CHECK(index <= units.size());
    FUZZ_CHECK((index == units.size()) == (offset >= gbk.size()));
    previous = index;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckDecode({data, size});
  CheckEncode(fuzz::AsText({data, size}));
  return 0;
}
