#include "tools/printer-sim/paper/charsets.h"

#include <iconv.h>

#include <array>
#include <map>
#include <mutex>

namespace paper {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// The code pages of the printers' ESC t table; 1 is half-width katakana, which iconv has no
// single-byte name for.
const std::map<int, std::string>& CodePages() {
  static const std::map<int, std::string> pages = {
      {0, "CP437"},  {1, "KATAKANA"}, {2, "CP850"},  {3, "CP860"},  {4, "CP863"},  {5, "CP865"},
      {6, "CP1252"}, {7, "CP737"},    {8, "CP862"},  {9, "CP852"},  {10, "CP864"}, {16, "CP1252"},
      {17, "CP866"}, {18, "CP852"},   {19, "CP858"}, {20, "CP864"}, {21, "CP1257"}};
  return pages;
}

// One converter per source set and thread, opened once: a job holds thousands of characters.
class Converters {
 public:
  ~Converters() {
    for (auto& [name, cd] : open_) {
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
  }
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
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char out[16];
  char* src = const_cast<char*>(in);
  char* dst = out;
  std::size_t in_left = len, out_left = sizeof out;
  std::size_t r = iconv(cd, &src, &in_left, &dst, &out_left);
  if (r == static_cast<std::size_t>(-1) || in_left != 0 || dst == out) return std::nullopt;
  return std::string(out, static_cast<std::size_t>(dst - out));
}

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

using Table = std::array<std::string, 128>;

const Table& PageTable(int n) {
  static std::mutex mutex;
  static std::map<int, Table> tables;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = tables.find(n);
  if (it != tables.end()) return it->second;
  Table t;
  const std::string name = CodePageName(n);
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string& cell = t[static_cast<std::size_t>(b - 0x80)];
    if (name == "KATAKANA") {
      // JIS X 0201: A1-DF are the half-width katakana U+FF61-U+FF9F.
      cell =
          (b >= 0xA1 && b <= 0xDF) ? Utf8(0xFF61 + static_cast<char32_t>(b - 0xA1)) : kReplacement;
      continue;
    }
    const char c = static_cast<char>(b);
    cell = name.empty() ? kReplacement : Convert(name.c_str(), &c, 1).value_or(kReplacement);
  }
  return tables.emplace(n, std::move(t)).first->second;
}

}  // namespace

const char* CjkSetName(CjkSet set) {
  return set == CjkSet::kBig5 ? "BIG5" : "GBK";
}

std::string CodePageName(int n) {
  auto it = CodePages().find(n);
  return it == CodePages().end() ? std::string() : it->second;
}

std::string CodePageChar(int n, std::uint8_t b) {
  if (b < 0x80) return std::string(1, static_cast<char>(b));
  return PageTable(n)[b - 0x80u];
}

bool IsCjkLead(CjkSet set, std::uint8_t b) {
  if (set == CjkSet::kBig5) return b >= 0x81 && b <= 0xFE;
  return b >= 0x81 && b <= 0xFE;
}

std::optional<std::string> CjkChar(CjkSet set, std::uint8_t lead, std::uint8_t trail) {
  if (!IsCjkLead(set, lead)) return std::nullopt;
  if (set == CjkSet::kBig5) {
    if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE)))
      return std::nullopt;
  } else if (trail < 0x40 || trail == 0x7F || trail == 0xFF) {
    return std::nullopt;
  }
  const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  return Convert(set == CjkSet::kBig5 ? "BIG5" : "GBK", pair, 2);
}

}  // namespace paper
