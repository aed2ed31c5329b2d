#include "bench/text_speed.h"

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_codec.h"
#include "tillora/protocol/TextPrint.h"

using namespace tillora;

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

// Two timings taken in turn, so that the machine's other work falls on both alike: the least of
// each, in nanoseconds.
template <typename A, typename B>
std::pair<double, double> LeastInTurn(int runs, A a, B b) {
  double bestA = 1e300, bestB = 1e300;
  for (int i = 0; i < runs; ++i) {
    bestA = std::min(bestA, LeastNs(1, a));
    bestB = std::min(bestB, LeastNs(1, b));
  }
  return {bestA, bestB};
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

// A and twice A, in turn.
std::pair<double, double> RoundTripNs(const std::string& once, const std::string& twice,
                                      bool* intact) {
  std::string back1, back2;
  const auto times = LeastInTurn(
      7, [&] { back1 = platform::GbkToUtf8(platform::ToGbk(once)); },
      [&] { back2 = platform::GbkToUtf8(platform::ToGbk(twice)); });
  *intact = back1 == once && back2 == twice;
  return times;
}

std::pair<double, double> HexNs(const std::string& once, const std::string& twice, bool* parsed) {
  std::size_t n1 = 0, n2 = 0;
  const auto times = LeastInTurn(
      15, [&] { n1 = ParseHexText(once).size(); }, [&] { n2 = ParseHexText(twice).size(); });
  *parsed = n1 > 0 && n2 > n1;
  return times;
}

// Two rows for one text job: its per-byte cost on 1 MiB against memcpy's, and whether it stays
// linear, the per-byte cost of 4 MiB against that of 2 MiB, timed in turn. (From 1 to 2 MiB the
// per-byte cost steps up once, the same for any parser here: 1 MiB and its output still fit the
// processor's second-level cache; beyond it the cost stays flat.) inTurn(once, twice, &ok) times
// the job on both inputs and says whether its results were right.
template <typename Input, typename InTurn>
void PerByteRows(std::vector<Row>& rows, const std::string& figure, const std::string& wrong,
                 double copyNs, const std::string& memcpyText, Input input, InTurn inTurn) {
  constexpr std::size_t kMiB = 1 << 20;
  bool ok = false, ok4 = false;
  const double once = inTurn(input(kMiB), input(2 * kMiB), &ok).first;
  const auto [two, four] = inTurn(input(2 * kMiB), input(4 * kMiB), &ok4);
  rows.push_back(ok ? Figure(figure, PerByte(once / kMiB), memcpyText, once / copyNs)
                    : Missing(figure, wrong));
  const std::string linear = "  linear: 4 MiB against 2 MiB, per byte";
  rows.push_back(ok4 ? Ratio(linear, PerByte(four / (4 * kMiB)), PerByte(two / (2 * kMiB)),
                             four / 2 / two, 1.25)
                     : Missing(linear, wrong));
}

}  // namespace

std::vector<Row> MeasureTextSpeed() {
  std::vector<Row> rows;
  constexpr std::size_t kMiB = 1 << 20;
  const double copy1 = MemcpyNs(kMiB);
  const std::string memcpyText = "memcpy " + PerByte(copy1 / kMiB);

  PerByteRows(rows, "text 1 MiB to GBK and back, per byte", "the round trip changed the text",
              copy1, memcpyText, Content, RoundTripNs);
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

  PerByteRows(rows, "hex parser on 1 MiB of tokens, per byte", "nothing parsed", copy1, memcpyText,
              HexTokens, HexNs);
  return rows;
}

}  // namespace bench
