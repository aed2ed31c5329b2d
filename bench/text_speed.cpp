#include "bench/text_speed.h"

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "tillora/protocol/TextPrint.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// The least of several timings of fn, in nanoseconds: the least is the one the machine's other
// work disturbed least.
template <typename Fn>
double LeastNs(int runs, Fn fn) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    fn();
    best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - start).count());
  }
  return best;
}

// Receipt-like content: Chinese and ASCII mixed, CR LF line breaks, about size bytes of UTF-8.
std::string Content(std::size_t size) {
  const std::string line = "重设IP成功 Reset IP successfully! 打印机当前IP为: 192.168.1.100\r\n";
  std::string s;
  s.reserve(size + line.size());
  while (s.size() < size) s += line;
  // Cut at a character boundary.
  std::size_t end = size;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  s.resize(end);
  return s;
}

// Hex tokens as typed in the content box: two digits each, blanks and CR LF between them.
std::string HexTokens(std::size_t size) {
  static const char digits[] = "0123456789ABCDEFabcdef";
  std::string s;
  s.reserve(size + 3);
  for (std::size_t i = 0; s.size() < size; ++i) {
    s += digits[i % 22];
    s += digits[(i * 7 + 3) % 22];
    s += (i % 16 == 15) ? "\r\n" : " ";
  }
  s.resize(size);
  return s;
}

double MemcpyNs(std::size_t size) {
  std::vector<char> from(size, 'x'), to(size);
  return LeastNs(50, [&] {
    std::memcpy(to.data(), from.data(), size);
    // Keep the copy from being optimised away.
    asm volatile("" : : "r"(to.data()) : "memory");
  });
}

double RoundTripNs(const std::string& text, bool* intact) {
  std::string back;
  const double ns = LeastNs(5, [&] {
    const std::vector<std::uint8_t> gbk = platform::ToGbk(text);
    back = platform::GbkToUtf8(gbk);
  });
  *intact = back == text;
  return ns;
}

double HexNs(const std::string& tokens, std::size_t* bytes) {
  return LeastNs(5, [&] { *bytes = ParseHexText(tokens).size(); });
}

}  // namespace

std::vector<Row> MeasureTextSpeed() {
  std::vector<Row> rows;
  constexpr std::size_t kMiB = 1 << 20;
  const double copy1 = MemcpyNs(kMiB);
  const double copy2 = MemcpyNs(2 * kMiB);
  const std::string memcpyText = "memcpy " + PerByte(copy1 / kMiB);

  bool intact1 = false, intact2 = false;
  const double conv1 = RoundTripNs(Content(kMiB), &intact1);
  const double conv2 = RoundTripNs(Content(2 * kMiB), &intact2);
  Row r = Figure("text 1 MiB to GBK and back, per byte", PerByte(conv1 / kMiB), memcpyText,
                 conv1 / copy1);
  if (!intact1) r = Missing(r.figure, "the round trip changed the text");
  rows.push_back(r);
  // Linear: the per-byte cost of twice the input, against the per-byte cost of once it, each set
  // against memcpy of its own size (so that cache effects of the copy cancel).
  Row lin =
      Ratio("  linear: 2 MiB against 1 MiB (per byte, per memcpy)", PerByte(conv2 / (2 * kMiB)),
            PerByte(conv1 / kMiB), (conv2 / copy2) / (conv1 / copy1), 1.25);
  if (!intact2) lin = Missing(lin.figure, "the round trip changed the text");
  rows.push_back(lin);

  // Many short texts (a label, a message, a fuzzer's input): what a call costs beside its bytes.
  const std::string shortText = "重设IP成功!";
  constexpr int kCalls = 20000;
  const double shortNs = LeastNs(3, [&] {
    for (int i = 0; i < kCalls; ++i) {
      const std::vector<std::uint8_t> gbk = platform::ToGbk(shortText);
      asm volatile("" : : "r"(gbk.data()) : "memory");
    }
  });
  const double shortBytes = static_cast<double>(kCalls) * static_cast<double>(shortText.size());
  rows.push_back(Figure("text, 20000 calls of 15 bytes to GBK, per byte",
                        PerByte(shortNs / shortBytes), memcpyText,
                        shortNs / shortBytes / (copy1 / kMiB)));

  std::size_t parsed1 = 0, parsed2 = 0;
  const double hex1 = HexNs(HexTokens(kMiB), &parsed1);
  const double hex2 = HexNs(HexTokens(2 * kMiB), &parsed2);
  Row h = Figure("hex parser on 1 MiB of tokens, per byte", PerByte(hex1 / kMiB), memcpyText,
                 hex1 / copy1);
  if (parsed1 == 0) h = Missing(h.figure, "nothing parsed");
  rows.push_back(h);
  Row hl = Ratio("  linear: 2 MiB against 1 MiB (per byte, per memcpy)", PerByte(hex2 / (2 * kMiB)),
                 PerByte(hex1 / kMiB), (hex2 / copy2) / (hex1 / copy1), 1.25);
  if (parsed2 == 0) hl = Missing(hl.figure, "nothing parsed");
  rows.push_back(hl);
  return rows;
}

}  // namespace bench
