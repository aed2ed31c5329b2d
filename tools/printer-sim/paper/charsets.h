// How the printer reads bytes 80-FF: the single-byte code pages of ESC t and the Chinese
// double-byte sets. Conversions by the C library's iconv.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace paper {

enum class CjkSet { kGbk, kBig5 };

const char* CjkSetName(CjkSet set);  // "GBK" or "BIG5"

// The name of code page n (ESC t n) as the printer's table has it, e.g. "CP437"; empty for a page
// the printer does not have.
std::string CodePageName(int n);

// The character of byte b (80-FF) in code page n as UTF-8; U+FFFD where the page has none.
std::string CodePageChar(int n, std::uint8_t b);

// Whether b can start a double-byte character of the set.
bool IsCjkLead(CjkSet set, std::uint8_t b);
// The character of the pair as UTF-8, none when the pair is not a character of the set.
std::optional<std::string> CjkChar(CjkSet set, std::uint8_t lead, std::uint8_t trail);

}  // namespace paper
