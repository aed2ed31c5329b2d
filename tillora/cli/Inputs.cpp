/*
 * Turns command line text into checked values: addresses, Ethernet IDs, models, symbologies,
 * ports, drawer modes. The parsers return an empty optional, a null pointer or a PortProblem on
 * bad input and leave the wording of the error to the caller. They share the small helpers at the
 * top, which compare ASCII names without regard to case and read strict decimals; ParsePortOption
 * builds on ParseAddress for its enet form. Nothing here keeps state between calls.
 */
#include "tillora/cli/Inputs.h"

#include <algorithm>
#include <cctype>

#include "tillora/resources/models.h"

namespace tillora::cli {

namespace {

// The cast matters: std::tolower is undefined for negative values, which a plain char holding a
// non-ASCII byte can have.
char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

bool StartsNoCase(std::string_view text, std::string_view start) {
  return start.size() <= text.size() && EqualNoCase(text.substr(0, start.size()), start);
}

bool IsDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Digits only, with no sign, blank or leading zero: "0" passes, "05" does not. The limit of 10
// digits is enough for any 32-bit value and keeps the 64-bit sum from overflowing before it is
// compared with max.
std::optional<std::uint32_t> ParseDecimal(std::string_view text, std::uint32_t max) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  if (text.size() > 1 && text[0] == '0') return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!IsDigit(static_cast<std::uint8_t>(c))) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > max) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// The name with '-' as '_', for comparing symbology names.
std::string Canonical(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '-', '_');
  return out;
}

}  // namespace

std::optional<std::uint32_t> ParseAddress(std::string_view text) {
  std::uint32_t value = 0;
  for (int field = 0; field < 4; ++field) {
    const std::size_t dot = text.find('.');
    const bool last = field == 3;
    // The first three fields must be followed by a dot and the fourth must not, which refuses both
    // "1.2.3" and "1.2.3.4.5".
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    const std::optional<std::uint32_t> part = ParseDecimal(text.substr(0, dot), 255);
    if (!part) return std::nullopt;
    value = (value << 8) | *part;
    if (!last) text.remove_prefix(dot + 1);
  }
  return value;
}

bool IsHostAddress(std::uint32_t address) {
  const std::uint32_t first = address >> 24;
  const std::uint32_t last = address & 0xFFu;
  if (first == 0 || first == 127 || first >= 224) return false;
  return last != 0 && last != 255;
}

// Four pairs and three colons make exactly 11 characters, so with the length checked first the
// fixed offsets 0, 3, 6 and 9 stay inside the text.
std::optional<std::array<std::uint8_t, 4>> ParseEthernetId(std::string_view text) {
  if (text.size() != 11) return std::nullopt;
  std::array<std::uint8_t, 4> id{};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t at = i * 3;
    if (i > 0 && text[at - 1] != ':') return std::nullopt;
    const int high = HexValue(text[at]);
    const int low = HexValue(text[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    id[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return id;
}

std::optional<std::size_t> ResolveModel(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Full names are tried before starts; otherwise a name that is also the start of a longer one
  // would count as ambiguous and could not be chosen.
  for (std::size_t i = 0; i < kModelNames.size(); ++i)
    if (EqualNoCase(kModelNames[i], text)) return i;
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < kModelNames.size(); ++i) {
    if (!StartsNoCase(kModelNames[i], text)) continue;
    if (found) return std::nullopt;
    found = i;
  }
  return found;
}

const BarcodeSymbology* ResolveSymbology(std::string_view text) {
  const std::string wanted = Canonical(text);
  if (wanted.empty()) return nullptr;
  for (const BarcodeSymbology& row : kBarcodeSymbologies) {
    if (row.label.empty()) continue;
    std::string_view combo = row.comboTextEnglish;
    if (EqualNoCase(combo, wanted) || EqualNoCase(row.label, wanted)) return &row;
    // "JAN13(EAN13)": either name alone.
    const std::size_t open = combo.find('(');
    // For "JAN13(EAN13)" the bracket is at 5 and the size is 12, so the second name is the 12 - 5
    // - 2 = 5 characters from position 6.
    if (open != std::string_view::npos && combo.back() == ')') {
      if (EqualNoCase(combo.substr(0, open), wanted) ||
          EqualNoCase(combo.substr(open + 1, combo.size() - open - 2), wanted))
        return &row;
    }
  }
  return nullptr;
}

// Checks count and character set only. A check digit given as the last digit is accepted as typed
// and not recomputed. A type without a case here is refused, so a new symbology needs its own
// rule.
bool BarcodeDataDrawable(const BarcodeSymbology& row, std::span<const std::uint8_t> data) {
  if (!BarcodeDataFits(data)) return false;
  const std::size_t n = data.size();
  const auto all = [&](auto pred) { return std::all_of(data.begin(), data.end(), pred); };
  switch (row.type) {
    case 0x41:  // UPC-A: 11 digits, or 12 with the check digit
      return (n == 11 || n == 12) && all(IsDigit);
    case 0x43:  // EAN13/JAN13: 12 or 13
      return (n == 12 || n == 13) && all(IsDigit);
    case 0x44:  // EAN8/JAN8: 7 or 8
      return (n == 7 || n == 8) && all(IsDigit);
    case 0x45:  // CODE39: digits, capitals, space and $%*+-./
      return n >= 1 && all([](std::uint8_t c) {
               return IsDigit(c) || (c >= 'A' && c <= 'Z') ||
                      std::string_view(" $%*+-./").find(static_cast<char>(c)) !=
                          std::string_view::npos;
             });
    case 0x46:  // ITF: digits in pairs
      return n >= 2 && n % 2 == 0 && all(IsDigit);
    case 0x47: {  // CODABAR: start and stop characters A-D around digits and -$:/.+
      const auto startStop = [](std::uint8_t c) {
        return (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd');
      };
      if (n < 2 || !startStop(data.front()) || !startStop(data.back())) return false;
      // The size check above keeps this range valid; for "AB" it is empty and the data passes.
      return std::all_of(data.begin() + 1, data.end() - 1, [](std::uint8_t c) {
        return IsDigit(c) ||
               std::string_view("-$:/.+").find(static_cast<char>(c)) != std::string_view::npos;
      });
    }
    case 0x49:  // CODE128: "{A", "{B" or "{C" first, then 7-bit characters
      return n >= 2 && data[0] == '{' && data[1] >= 'A' && data[1] <= 'C' &&
             all([](std::uint8_t c) { return c < 0x80; });
    default:
      return false;
  }
}

// Splits at the first colon, and without one the whole text is the kind. On a problem the option
// may be partly filled, so look at problem before using it.
PortParse ParsePortOption(std::string_view text) {
  PortParse out;
  const std::size_t colon = text.find(':');
  const std::string_view kind = text.substr(0, colon);
  const std::string_view rest =
      colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
  const bool hasRest = colon != std::string_view::npos;
  if (EqualNoCase(kind, "usb")) {
    out.option.kind = PortKind::Usb;
    if (hasRest) out.problem = PortProblem::Kind;
  } else if (EqualNoCase(kind, "enet")) {
    out.option.kind = PortKind::Enet;
    out.option.address = ParseAddress(rest);
    if (!out.option.address) out.problem = PortProblem::Address;
  } else if (EqualNoCase(kind, "lpt")) {
    out.option.kind = PortKind::Lpt;
    out.option.name = std::string(rest);
    if (rest.empty()) out.problem = PortProblem::Name;
  } else if (EqualNoCase(kind, "com")) {
    out.option.kind = PortKind::Com;
    std::string_view name = rest;
    const std::size_t last = rest.rfind(':');
    // "com:COM3:19200" gives the name COM3 and the rate 19200. In "com:9600" no second colon is
    // left, so 9600 is the name. A tail that is not all digits stays part of the name.
    if (last != std::string_view::npos) {
      const std::string_view rate = rest.substr(last + 1);
      if (!rate.empty() && std::all_of(rate.begin(), rate.end(), [](char c) {
            return IsDigit(static_cast<std::uint8_t>(c));
          })) {
        const std::optional<std::uint32_t> baud = ParseDecimal(rate, 0xFFFFFFFFu);
        if (!baud || std::find(kBaudRates.begin(), kBaudRates.end(), *baud) == kBaudRates.end())
          out.problem = PortProblem::BaudRate;
        else
          out.option.baudRate = *baud;
        name = rest.substr(0, last);
      }
    }
    out.option.name = std::string(name);
    // A bad rate already found is kept as the problem, even if the name is empty too.
    if (name.empty() && out.problem == PortProblem::None) out.problem = PortProblem::Name;
  } else {
    out.problem = PortProblem::Kind;
  }
  return out;
}

}  // namespace tillora::cli

namespace tillora::cli {

// Reads one character per round: the lead byte gives the number of following bytes, each adding
// six bits. E4 B8 AD gives 4, then 0x138, then U+4E2D. Empty text is well-formed.
bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07u;
    } else {
      return false;
    }
    // The last byte needed is at i + extra; a character cut off by the end of the text is refused
    // before it is read.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto n = static_cast<std::uint8_t>(text[i + k]);
      if ((n & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (n & 0x3Fu);
    }
    // The lead byte alone can't rule these out: E0 80 80 has the right shape but decodes to 0,
    // below the 0x800 that needs three bytes.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

std::optional<std::int32_t> ParseDrawerMode(std::string_view text) {
  if (text == "0" || EqualNoCase(text, "default")) return 0;
  if (text == "1" || EqualNoCase(text, "ring-paperless")) return 1;
  if (text == "2" || EqualNoCase(text, "ring-print-paperless")) return 2;
  return std::nullopt;
}

}  // namespace tillora::cli
