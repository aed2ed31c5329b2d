// Big5 bytes to text: well-formed UTF-8, at most three bytes per input byte and one character per
// byte, and, where every byte was understood, encoding the text back gives bytes that read as
// the same text.
#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// UTF-8 to Big5 straight through iconv: the direction the programs never need.
std::optional<std::string> ToBig5(const std::string& text) {
  static iconv_t cd = iconv_open("BIG5", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out(text.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> big5(data, size);
  const std::string text = platform::Big5ToUtf8(big5);
  const long chars = fuzz::CountUtf8(text);
  FUZZ_CHECK(chars >= 0);
  FUZZ_CHECK(text.size() <= 3 * size);
  FUZZ_CHECK(chars <= static_cast<long>(size));
  if (text.find("\xEF\xBF\xBD") == std::string::npos) {
    // Every character read encodes back. Big5 has a few characters twice (the box drawing
    // signs F9F9-F9FE also stand at A2xx), so the bytes may differ, the text may not.
    const auto back = ToBig5(text);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(back->size() <= size);
    FUZZ_CHECK(platform::Big5ToUtf8(fuzz::AsBytes(*back)) == text);
  }
  return 0;
}
