#include "platform/text_codec.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

namespace platform {
namespace {

// One conversion descriptor, closed exactly once.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (valid()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }
  // Back to the initial state: after a piece of input was skipped, and before each conversion,
  // so that nothing a former call left behind (a shift state) reaches the next.
  void Reset() {
    if (valid()) iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  }

 private:
  iconv_t cd_;
};

// iconv_open reads the gconv configuration and loads a module: far dearer than converting a
// short text, which is what most calls do. Each thread keeps one descriptor per direction (a
// descriptor carries conversion state and must not be shared between threads), opened at the
// thread's first conversion in that direction (a thread that only encodes never loads the Big5
// module) and closed when the thread ends.
enum class Direction { Utf8ToGbk, GbkToUtf8, Big5ToUtf8 };

Iconv& Cached(Direction d) {
  static constexpr const char* kToFrom[][2] = {
      {"GBK", "UTF-8"}, {"UTF-8", "GBK"}, {"UTF-8", "BIG5"}};
  thread_local std::array<std::optional<Iconv>, 3> open;
  const auto i = static_cast<std::size_t>(d);
  if (!open[i]) open[i].emplace(kToFrom[i][0], kToFrom[i][1]);
  open[i]->Reset();
  return *open[i];
}

// Length of the well-formed UTF-8 character at pos, or 1 when the byte there starts none (bad
// lead, missing or wrong continuation, overlong form, surrogate, beyond U+10FFFF).
std::size_t Utf8UnitLength(std::string_view s, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = at(pos);
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 1;
  }
  if (s.size() - pos < len) return 1;
  if (at(pos + 1) < lo || at(pos + 1) > hi) return 1;
  for (std::size_t i = 2; i < len; ++i) {
    if (at(pos + i) < 0x80 || at(pos + i) > 0xBF) return 1;
  }
  return len;
}

// Converts the whole input. Where iconv stops at input it cannot convert, onBad(out) adds a
// replacement and skip(pos) input bytes are passed over.
template <typename Out, typename Skip, typename Bad>
void Convert(Iconv& cd, std::string_view in, Out& out, Skip skip, Bad onBad) {
  std::size_t pos = 0;
  char buffer[512];
  while (pos < in.size()) {
    if (!cd.valid()) {
      onBad(out);
      pos += std::max<std::size_t>(1, skip(pos));
      continue;
    }
    char* inPtr = const_cast<char*>(in.data() + pos);  // iconv's prototype; it does not write
    std::size_t inLeft = in.size() - pos;
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft);
    const int err = errno;
    out.insert(out.end(), buffer, outPtr);
    pos = in.size() - inLeft;
    if (rc != static_cast<std::size_t>(-1)) break;
    if (err == E2BIG) continue;
    // EILSEQ, or EINVAL for a sequence cut off by the end of the input.
    onBad(out);
    pos = std::min(in.size(), pos + std::max<std::size_t>(1, skip(pos)));
    cd.Reset();
  }
}

// A Unicode tag character (U+E0000 to U+E007F: F3 A0 80-81 xx) at pos. glibc's converters drop
// these without a word instead of reporting them, so they never reach the '?' rule by themselves.
bool IsTagCharacter(std::string_view s, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  return s.size() - pos >= 4 && at(0) == 0xF3 && at(1) == 0xA0 &&
         (at(2) == 0x80 || at(2) == 0x81) && at(3) >= 0x80 && at(3) <= 0xBF;
}

std::vector<std::uint8_t> EncodeGbk(Iconv& cd, std::string_view utf8) {
  std::vector<std::uint8_t> out;
  // No character takes more bytes in GBK than in UTF-8, and a skipped byte becomes one '?'.
  out.reserve(utf8.size());
  auto convert = [&](std::string_view part) {
    Convert(
        cd, part, out, [&](std::size_t pos) { return Utf8UnitLength(part, pos); },
        [](std::vector<std::uint8_t>& o) { o.push_back('?'); });
  };
  // F3 never continues a character, so a tag character found anywhere is a whole character.
  std::size_t start = 0;
  for (std::size_t pos = utf8.find('\xF3'); pos != std::string_view::npos;
       pos = utf8.find('\xF3', pos + 1)) {
    if (!IsTagCharacter(utf8, pos)) continue;
    convert(utf8.substr(start, pos - start));
    out.push_back('?');
    start = pos + 4;
    pos += 3;
  }
  convert(utf8.substr(start));
  return out;
}

std::string ToUtf8(Direction from, std::span<const std::uint8_t> bytes) {
  Iconv& cd = Cached(from);
  std::string out;
  // Chinese text: two bytes become three.
  out.reserve(bytes.size() + bytes.size() / 2);
  const std::string_view in(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A bad byte of a double-byte code page is skipped alone, so that the byte after it may still
  // start a character.
  Convert(
      cd, in, out, [](std::size_t) { return std::size_t{1}; },
      [](std::string& o) { o += "\xEF\xBF\xBD"; });
  return out;
}

}  // namespace

std::vector<std::uint8_t> ToGbk(std::string_view utf8) {
  return EncodeGbk(Cached(Direction::Utf8ToGbk), utf8);
}

std::string GbkToUtf8(std::span<const std::uint8_t> gbk) {
  return ToUtf8(Direction::GbkToUtf8, gbk);
}

std::string Big5ToUtf8(std::span<const std::uint8_t> big5) {
  return ToUtf8(Direction::Big5ToUtf8, big5);
}

std::size_t GbkOffsetToCharIndex(std::string_view utf8, std::size_t byteOffset) {
  Iconv& cd = Cached(Direction::Utf8ToGbk);
  std::size_t offset = 0;
  std::size_t index = 0;
  for (std::size_t pos = 0; pos < utf8.size(); ++index) {
    const std::size_t len = Utf8UnitLength(utf8, pos);
    // Each character converted alone gives exactly its share of ToGbk(utf8): GBK is stateless.
    offset += EncodeGbk(cd, utf8.substr(pos, len)).size();
    if (byteOffset < offset) return index;
    pos += len;
  }
  return index;
}

}  // namespace platform
