// The barcode data of the content box: one byte per token in both readings, a hex reading that
// agrees with the hexadecimal text wherever the two define the same groups, a plain reading that
// agrees with the C library's number reading, and bytes written as tokens read back unchanged.
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tillora/protocol/Barcode.h"
#include "tillora/protocol/TextPrint.h"

using namespace tillora;

namespace {

std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string token;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    if (text[i] == ' ' || crlf) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
      if (crlf) ++i;
    } else {
      token += text[i];
    }
  }
  if (!token.empty()) tokens.push_back(token);
  return tokens;
}

// atoi's reading, kept inside int the way the parser promises.
std::uint8_t ReferencePlainByte(const std::string& token) {
  if (token.size() == 1) return static_cast<std::uint8_t>(token[0]);
  long long v = std::strtoll(token.c_str(), nullptr, 10);  // stops at a zero byte, as atoi does
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<std::uint8_t>(static_cast<unsigned>(static_cast<int>(v)) & 0xFFu);
}

bool HasLoneCr(std::span<const std::uint8_t> text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return true;
  return false;
}

void CheckAnyContent(std::span<const std::uint8_t> content) {
  const auto tokens = Tokens(fuzz::AsText(content));
  const Bytes hex = ParseBarcodeData(content, true);
  const Bytes plain = ParseBarcodeData(content, false);
  FUZZ_CHECK(hex.size() == tokens.size());
  FUZZ_CHECK(plain.size() == tokens.size());
  FUZZ_CHECK(tokens.size() <= (content.size() + 1) / 2);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    FUZZ_CHECK(hex[i] == HexGroupByte(fuzz::AsBytes(tokens[i])));
    FUZZ_CHECK(plain[i] == ReferencePlainByte(tokens[i]));
  }
  // A lone CR swallows a character in the hexadecimal text only; otherwise both agree.
  if (!HasLoneCr(content)) FUZZ_CHECK(hex == ParseHexText(content));

  for (const auto& row : kBarcodeSymbologies) {
    const Bytes shown = ShownData(row, plain);
    const std::size_t drop = row.shown == ShownDataRule::All ? 0 : 2;
    FUZZ_CHECK(shown.size() == (plain.size() >= drop ? plain.size() - drop : 0));
    const Bytes cmd = BuildBarcodeCommand(row.type, plain);
    FUZZ_CHECK(cmd.size() == 6 + plain.size());
    FUZZ_CHECK(cmd[4] == row.type && cmd[5] == static_cast<std::uint8_t>(plain.size()));
    FUZZ_CHECK(Bytes(cmd.begin() + 6, cmd.end()) == plain);
    const Bytes line = BuildBarcodeTextLine(row.label, shown);
    FUZZ_CHECK(line.size() == 4 + row.label.size() + shown.size());
  }
}

// Bytes from the input written as plain tokens: a lone character, or a number in one of the
// forms atoi reads (blanks and sign in front, leading zeros, other characters behind, values
// beyond int that stop at its limits).
void CheckPlainRoundTrip(fuzz::Reader& in) {
  Bytes bytes;
  std::string text;
  while (!in.empty()) {
    const std::uint8_t b = in.Byte();
    const std::uint8_t style = in.Byte();
    std::string token;
    if ((style & 3) == 0 && b != ' ' && b != '\r') {
      token = std::string(1, static_cast<char>(b));
    } else if ((style & 3) == 1) {
      token = "\t-" + std::to_string(256 - b);  // -(256 - b) has b as its low byte
    } else if ((style & 3) == 2 && (b == 0xFF || b == 0x00)) {
      token = b == 0xFF ? "99999999999" : "-99999999999";  // stops at INT_MAX / INT_MIN
    } else {
      token = (style & 4 ? "+00" : "00") + std::to_string(b) + (style & 8 ? "x7" : "");
    }
    text += token;
    text += style & 0x10 ? "\r\n" : " ";
    bytes.push_back(b);
  }
  // A lone LF token after a CR LF separator, or a lone CR before " ", stays one token.
  FUZZ_CHECK(ParseBarcodeData(text, false) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckAnyContent({data, size});
  fuzz::Reader in(data, size);
  CheckPlainRoundTrip(in);
  return 0;
}
