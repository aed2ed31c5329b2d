/*
 * Turns the bytes of a print job into UTF-8, one character at a time, by three routes. Code page
 * bytes from 80 up are looked up in a table of 128 strings that Build fills on first use; the
 * international sets come from a fixed table without iconv; double-byte pairs are converted afresh
 * on each call. Build and CjkChar both go through Convert, whose iconv descriptors belong to one
 * thread, while the finished page tables are shared by all threads behind a mutex.
 */
#include "tools/printer-sim/paper/charsets.h"

#include <iconv.h>

#include <map>
#include <memory>
#include <mutex>

namespace paper {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// One converter per source set and thread, opened once: a job holds thousands of characters.
class Converters {
 public:
  ~Converters() {
    for (auto& [name, cd] : open_) {
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
  }
  // A failed open is remembered as -1, so a name iconv does not know costs one attempt per thread;
  // the destructor skips such entries.
  iconv_t Get(const std::string& from) {
    auto it = open_.find(from);
    if (it == open_.end()) it = open_.emplace(from, iconv_open("UTF-8", from.c_str())).first;
    return it->second;
  }

 private:
  std::map<std::string, iconv_t> open_;
};

std::optional<std::string> Convert(const char* from, const char* in, std::size_t len) {
  thread_local Converters converters;
  iconv_t cd = converters.Get(from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Puts the descriptor back in its initial state, since an earlier call may have stopped partway
  // and left something pending.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char out[16];
  char* src = const_cast<char*>(in);
  char* dst = out;
  std::size_t in_left = len, out_left = sizeof out;
  std::size_t r = iconv(cd, &src, &in_left, &dst, &out_left);
  // Leftover input or no output counts as failure as well as iconv's own error, so a caller never
  // gets an empty string.
  if (r == static_cast<std::size_t>(-1) || in_left != 0 || dst == out) return std::nullopt;
  return std::string(out, static_cast<std::size_t>(dst - out));
}

// Writes at most three bytes, so c must not exceed U+FFFF; Build passes only U+FF61 to U+FF9F.
// U+FF61 becomes EF BD A1.
std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return s;
}

const CodePageInfo* Find(int n) {
  for (const CodePageInfo& p : CodePages()) {
    if (p.number == n) return &p;
  }
  return nullptr;
}

// Byte b goes to cell b - 0x80. A byte Convert refuses gets the replacement character, and so does
// the whole page when iconv cannot open its name.
PageChars Build(const CodePageInfo& info) {
  PageChars t;
  const std::string name = info.iconv;
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string& cell = t[static_cast<std::size_t>(b - 0x80)];
    // KATAKANA is a marker of the page table, not a name for iconv, so it must be caught before
    // Convert. Byte B1 gives U+FF61 + 0x10 = U+FF71.
    if (name == "KATAKANA") {
      // JIS X 0201: A1-DF are the half-width katakana U+FF61-U+FF9F.
      cell =
          (b >= 0xA1 && b <= 0xDF) ? Utf8(0xFF61 + static_cast<char32_t>(b - 0xA1)) : kReplacement;
      continue;
    }
    const char c = static_cast<char>(b);
    cell = Convert(name.c_str(), &c, 1).value_or(kReplacement);
  }
  return t;
}

// The twelve positions ESC R changes, and each set's characters for them.
constexpr std::uint8_t kIntlBytes[12] = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D,
                                         0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};
// The row is the set number and the column the index into kIntlBytes, so both orders must stay in
// step: row 2, column 3 is Ä for byte 5B. Row 0 is not read, as IntlChar answers set 0 from plain
// ASCII.
const char* const kIntl[16][12] = {
    {"#", "$", "@", "[", "\\", "]", "^", "`", "{", "|", "}", "~"},   // 0 U.S.A.
    {"#", "$", "à", "°", "ç", "§", "^", "`", "é", "ù", "è", "¨"},    // 1 France
    {"#", "$", "§", "Ä", "Ö", "Ü", "^", "`", "ä", "ö", "ü", "ß"},    // 2 Germany
    {"£", "$", "@", "[", "\\", "]", "^", "`", "{", "|", "}", "~"},   // 3 U.K.
    {"#", "$", "@", "Æ", "Ø", "Å", "^", "`", "æ", "ø", "å", "~"},    // 4 Denmark I
    {"#", "¤", "É", "Ä", "Ö", "Å", "Ü", "é", "ä", "ö", "å", "ü"},    // 5 Sweden
    {"#", "$", "@", "°", "\\", "é", "^", "ù", "à", "ò", "è", "ì"},   // 6 Italy
    {"₧", "$", "@", "¡", "Ñ", "¿", "^", "`", "¨", "ñ", "}", "~"},    // 7 Spain I
    {"#", "$", "@", "[", "¥", "]", "^", "`", "{", "|", "}", "~"},    // 8 Japan
    {"#", "¤", "É", "Æ", "Ø", "Å", "Ü", "é", "æ", "ø", "å", "ü"},    // 9 Norway
    {"#", "$", "É", "Æ", "Ø", "Å", "Ü", "é", "æ", "ø", "å", "ü"},    // 10 Denmark II
    {"#", "$", "á", "¡", "Ñ", "¿", "é", "`", "í", "ñ", "ó", "ú"},    // 11 Spain II
    {"#", "$", "á", "¡", "Ñ", "¿", "é", "ü", "í", "ñ", "ó", "ú"},    // 12 Latin America
    {"#", "$", "@", "[", "₩", "]", "^", "`", "{", "|", "}", "~"},    // 13 Korea
    {"#", "$", "Ž", "Š", "Đ", "Ć", "Č", "ž", "š", "đ", "ć", "č"},    // 14 Slovenia/Croatia
    {"#", "¥", "@", "[", "\\", "]", "^", "`", "{", "|", "}", "~"}};  // 15 China

}  // namespace

// CodePageTable caches by number and Find stops at the first match, so a number may stand here
// only once. A new row needs a name that iconv knows.
const std::vector<CodePageInfo>& CodePages() {
  // The numbers point-of-sale software sends with ESC t. Pages whose bytes glibc's iconv cannot
  // map one by one (Hiragana, the Kanji pages, TCVN-3, PC853, PC1098 ...) are not in it: ESC t
  // with their number leaves the page in force, as for any page the printer lacks.
  static const std::vector<CodePageInfo> pages = {{0, "PC437", "CP437"},
                                                  {1, "Katakana", "KATAKANA"},
                                                  {2, "PC850", "CP850"},
                                                  {3, "PC860", "CP860"},
                                                  {4, "PC863", "CP863"},
                                                  {5, "PC865", "CP865"},
                                                  {11, "PC851", "CP851"},
                                                  {13, "PC857", "CP857"},
                                                  {14, "PC737", "CP737"},
                                                  {15, "ISO8859-7", "ISO-8859-7"},
                                                  {16, "WPC1252", "CP1252"},
                                                  {17, "PC866", "CP866"},
                                                  {18, "PC852", "CP852"},
                                                  {19, "PC858", "CP858"},
                                                  {20, "Thai42", "TIS-620"},
                                                  {33, "WPC775", "CP775"},
                                                  {34, "PC855", "CP855"},
                                                  {35, "PC861", "CP861"},
                                                  {36, "PC862", "CP862"},
                                                  {37, "PC864", "CP864"},
                                                  {38, "PC869", "CP869"},
                                                  {39, "ISO8859-2", "ISO-8859-2"},
                                                  {40, "ISO8859-15", "ISO-8859-15"},
                                                  {44, "PC1125", "CP1125"},
                                                  {45, "WPC1250", "CP1250"},
                                                  {46, "WPC1251", "CP1251"},
                                                  {47, "WPC1253", "CP1253"},
                                                  {48, "WPC1254", "CP1254"},
                                                  {49, "WPC1255", "CP1255"},
                                                  {50, "WPC1256", "CP1256"},
                                                  {51, "WPC1257", "CP1257"},
                                                  {52, "WPC1258", "CP1258"},
                                                  {53, "KZ-1048", "RK1048"}};
  return pages;
}

const char* CjkSetName(CjkSet set) {
  return set == CjkSet::kBig5 ? "BIG5" : "GBK";
}

// Gives the iconv column rather than the printer's name: page 16 is "CP1252", not "WPC1252".
std::string CodePageName(int n) {
  const CodePageInfo* p = Find(n);
  return p ? p->iconv : std::string();
}

// The lock covers both the map lookup and the build, so a page is built once even when two threads
// ask together. Entries are never replaced or removed, so the pointer stays valid after the lock
// is released. An unknown page returns before it can leave an empty entry in the map.
const PageChars* CodePageTable(int n) {
  const CodePageInfo* info = Find(n);
  if (!info) return nullptr;
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<PageChars>> tables;
  std::lock_guard<std::mutex> lock(mutex);
  auto& t = tables[n];
  if (!t) t = std::make_unique<PageChars>(Build(*info));
  return t.get();
}

std::string CodePageChar(int n, std::uint8_t b) {
  if (b < 0x80) return std::string(1, static_cast<char>(b));
  const PageChars* t = CodePageTable(n);
  return t ? (*t)[b - 0x80u] : std::string(kReplacement);
}

// The result points to a literal or into the static `ascii` strings, so the caller must not free
// it. In set 2 byte 5B gives Ä while 41 stays "A"; byte 00 gives an empty C string.
const char* IntlChar(int set, std::uint8_t b) {
  static const auto ascii = [] {
    std::array<std::string, 128> a;
    for (int i = 0; i < 128; ++i)
      a[static_cast<std::size_t>(i)] = std::string(1, static_cast<char>(i));
    return a;
  }();
  if (b >= 0x80) return kReplacement;
  if (set > 0 && set < 16) {
    for (int i = 0; i < 12; ++i) {
      if (kIntlBytes[i] == b) return kIntl[set][i];
    }
  }
  return ascii[b].c_str();
}

// The bounds must match those in IntlChar; each of rows 1-15 differs from row 0 in at least one
// place.
bool IntlChanges(int set) {
  return set > 0 && set < 16;
}

// Judges the byte alone; whether the pair exists is settled in CjkChar.
bool IsCjkLead(CjkSet set, std::uint8_t b) {
  if (set == CjkSet::kBig5) return b >= 0x81 && b <= 0xFE;
  return b >= 0x81 && b <= 0xFE;
}

// The trail ranges differ: 90 passes for GBK but not for Big5, which has a gap from 7F to A0. A
// trail may equal an ASCII byte such as 41, so the two bytes have to be read as a pair.
std::optional<std::string> CjkChar(CjkSet set, std::uint8_t lead, std::uint8_t trail) {
  if (!IsCjkLead(set, lead)) return std::nullopt;
  if (set == CjkSet::kBig5) {
    if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE)))
      return std::nullopt;
  } else if (trail < 0x40 || trail == 0x7F || trail == 0xFF) {
    return std::nullopt;
  }
  const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  // A pair inside the ranges can still be unassigned, and Convert then returns none. D6 D0 in GBK
  // gives U+4E2D.
  return Convert(set == CjkSet::kBig5 ? "BIG5" : "GBK", pair, 2);
}

}  // namespace paper
