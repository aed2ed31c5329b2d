// Quellin's words for the module's answer: three lines whatever the bytes (no control character
// from the answer gets into the box), bounded by the shown part of the answer, the byte count
// stated, and the hexadecimal pairs reading back as the shown bytes.
#include <string>
#include <vector>

#include "quellin/protocol/ModuleAnswer.h"
#include "tests/fuzz/fuzz_support.h"

using namespace quellin;

namespace {

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t p; (p = s.find('\n', start)) != std::string::npos; start = p + 1)
    lines.push_back(s.substr(start, p - start));
  lines.push_back(s.substr(start));
  return lines;
}

bool HasControl(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Reader in(data, size);
  const unsigned windowMs = in.U32();
  const auto answer = in.Rest();

  const std::string text = DescribeModuleAnswer(answer, windowMs);
  FUZZ_CHECK(fuzz::CountUtf8(text) >= 0);
  const auto lines = Lines(text);
  for (const auto& line : lines) FUZZ_CHECK(!HasControl(line));

  if (answer.empty()) {
    FUZZ_CHECK(lines.size() == 1);
    FUZZ_CHECK(text.rfind("The Bluetooth module did not answer within ", 0) == 0);
    FUZZ_CHECK(text.back() == '.');
    return 0;
  }
  const std::size_t shown = answer.size() < kAnswerShownMax ? answer.size() : kAnswerShownMax;
  FUZZ_CHECK(text.size() <= 120 + 3 * shown + 3 * shown);
  FUZZ_CHECK(lines.size() == 3);
  const std::string count = std::to_string(answer.size());
  FUZZ_CHECK(lines[0].rfind("The Bluetooth module answered (" + count + " byte", 0) == 0);
  FUZZ_CHECK(lines[0].back() == '.');
  FUZZ_CHECK(lines[1].rfind("Text: ", 0) == 0);
  FUZZ_CHECK(lines[2].rfind("Hexadecimal: ", 0) == 0);

  // The pairs read back as the bytes shown, which are the answer's first bytes.
  const std::string hex = lines[2].substr(13);
  FUZZ_CHECK(hex == HexPairs(answer.first(shown)));
  FUZZ_CHECK(hex.size() == 3 * shown - 1);
  for (std::size_t i = 0; i < shown; ++i) {
    const int hi = DigitValue(hex[3 * i]), lo = DigitValue(hex[3 * i + 1]);
    FUZZ_CHECK(hi >= 0 && lo >= 0 && (hi << 4 | lo) == answer[i]);
    if (i + 1 < shown) FUZZ_CHECK(hex[3 * i + 2] == ' ');
  }
  return 0;
}
