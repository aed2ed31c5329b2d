// How the printer reads bytes: the single-byte code pages of ESC t, the international sets of
// ESC R for bytes 23-7E, and the Chinese double-byte sets. Conversions by the C library's iconv.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace paper {

enum class CjkSet { kGbk, kBig5 };

const char* CjkSetName(CjkSet set);  // "GBK" or "BIG5"

// One row of the printer's ESC t table.
struct CodePageInfo {
  int number;         // n of ESC t n
  const char* name;   // the printer's name for it: "PC437", "WPC1252", "Katakana", ...
  const char* iconv;  // how its bytes 80-FF are read: an iconv name, or "KATAKANA"
};

// Every page of the table, by number.
const std::vector<CodePageInfo>& CodePages();

// The characters of bytes 80-FF of one page, UTF-8, U+FFFD where the page has none.
using PageChars = std::array<std::string, 128>;

// The name of code page n (ESC t n) as read, e.g. "CP437"; empty for a page the printer does not
// have.
std::string CodePageName(int n);

// The 128 characters of page n; null for a page the printer does not have. Built once per page.
const PageChars* CodePageTable(int n);

// The character of byte b (80-FF) in code page n as UTF-8; U+FFFD where the page has none.
std::string CodePageChar(int n, std::uint8_t b);

// ESC R n: the international character sets 0-15 change twelve ASCII positions (23, 24, 40,
// 5B-5E, 60, 7B-7E). The character for byte b (20-7F) in set n, UTF-8; sets beyond 15 read as 0.
const char* IntlChar(int set, std::uint8_t b);
// Whether set n changes any character.
bool IntlChanges(int set);

// Whether b can start a double-byte character of the set.
bool IsCjkLead(CjkSet set, std::uint8_t b);
// The character of the pair as UTF-8, none when the pair is not a character of the set.
std::optional<std::string> CjkChar(CjkSet set, std::uint8_t lead, std::uint8_t trail);

}  // namespace paper
