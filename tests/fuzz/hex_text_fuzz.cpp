// The hexadecimal text of the content box: any text parses to at most one byte per two
// characters; a text that passes the HEX check parses as its groups' last two digits; bytes
// written out as groups (with any digits in front and any separators) read back unchanged.
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tillora/protocol/TextPrint.h"

using namespace tillora;

namespace {

// Groups of a text that passed the HEX check: split at blanks and CR LF pairs.
std::vector<std::string> Groups(std::string_view text) {
  std::vector<std::string> groups;
  std::string group;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    if (text[i] == ' ' || crlf) {
      if (!group.empty()) groups.push_back(group);
      group.clear();
      if (crlf) ++i;
    } else {
      group += text[i];
    }
  }
  if (!group.empty()) groups.push_back(group);
  return groups;
}

void CheckAnyText(std::span<const std::uint8_t> text) {
  const Bytes parsed = ParseHexText(text);
  // A group needs one character and a separator before the next one.
  FUZZ_CHECK(parsed.size() <= (text.size() + 1) / 2);

  const auto bad = FindInvalidHexChar(text);
  if (!bad) {
    const auto groups = Groups(fuzz::AsText(text));
    FUZZ_CHECK(parsed.size() == groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
      const std::string last = groups[i].substr(groups[i].size() >= 2 ? groups[i].size() - 2 : 0);
      FUZZ_CHECK(parsed[i] == std::strtoul(last.c_str(), nullptr, 16));
    }
    return;
  }
  // Either the character there is not allowed, or a CR without LF stands before it.
  FUZZ_CHECK(*bad <= text.size());
  std::size_t culprit = *bad;
  if (*bad > 0 && text[*bad - 1] == '\r' && (*bad == text.size() || text[*bad] != '\n')) {
    culprit = *bad - 1;
  } else {
    FUZZ_CHECK(*bad < text.size());
    const std::uint8_t c = text[*bad];
    FUZZ_CHECK(c != ' ' && c != '\r' && !std::isxdigit(c));
  }
  FUZZ_CHECK(!FindInvalidHexChar(text.first(culprit)));
}

// Bytes from the input written as groups: each as two digits in either case, some with further
// digits in front that do not count, separated by blanks or CR LF.
void CheckRoundTrip(fuzz::Reader& in) {
  static constexpr char kUpper[] = "0123456789ABCDEF";
  static constexpr char kLower[] = "0123456789abcdef";
  Bytes bytes;
  std::string text;
  while (!in.empty()) {
    const std::uint8_t b = in.Byte();
    const std::uint8_t style = in.Byte();
    const char* digits = style & 1 ? kLower : kUpper;
    const int extra = style >> 1 & 3;
    for (int k = 0; k < extra; ++k) text += digits[(style + k) & 15];
    if (b < 16 && extra == 0 && (style & 8)) {
      text += digits[b];  // one digit alone is the byte itself
    } else {
      text += digits[b >> 4];
      text += digits[b & 15];
    }
    for (int k = 0; k <= (style >> 4 & 1); ++k) text += style & 0x20 ? "\r\n" : " ";
    bytes.push_back(b);
    if (style & 0x40) text = "  " + text;
  }
  FUZZ_CHECK(!FindInvalidHexChar(text));
  FUZZ_CHECK(ParseHexText(text) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckAnyText({data, size});
  for (std::size_t n = 0; n <= 3 && n <= size; ++n) {
    // Only the last two characters of a group count, whatever they are.
    const std::span<const std::uint8_t> group(data, n);
    FUZZ_CHECK(HexGroupByte(group) == HexGroupByte(group.last(n < 2 ? n : 2)));
  }
  fuzz::Reader in(data, size);
  CheckRoundTrip(in);
  return 0;
}
