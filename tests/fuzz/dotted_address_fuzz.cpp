// Dotted addresses and the subnet tests: any text reads without overflow, numbers written as
// dotted text (with the blanks, signs, zeros and trailing characters atoi passes over) read back
// unchanged, and the two subnet tests agree with a plain masked comparison and with each other.
#include <bit>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tillora/hostnet/HostAdapterLogic.h"

using namespace tillora;

using namespace hostadapter;

namespace {

Bytes4 ValueBytes(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// One field of a dotted text for byte b, in a form chosen by style.
std::string Field(std::uint8_t b, std::uint8_t style) {
  std::string f;
  if (style & 1) f += " \t";
  if (style & 2) {
    f += "-" + std::to_string(256 - b + 256 * (style >> 6));  // wraps to b in the low byte
  } else {
    f += style & 4 ? "+" : "";
    f += style & 8 ? "000" : "";
    f += std::to_string(b + 256u * (style >> 6));  // bits above the low byte are dropped
  }
  if (style & 0x10) f += "x ";
  if (style & 0x20) f = "";  // an empty field reads 0
  return f;
}

std::uint8_t FieldByte(std::uint8_t b, std::uint8_t style) {
  return style & 0x20 ? 0 : b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Reader in(data, size);
  const std::uint32_t x = in.U32();
  const std::uint32_t y = in.U32();
  const std::uint32_t m = in.U32();
  const int prefix = static_cast<int>(in.U32());
  std::uint8_t fieldBytes[4], styles[4];
  for (int i = 0; i < 4; ++i) fieldBytes[i] = in.Byte(), styles[i] = in.Byte();
  const std::string maskText = in.String(40);
  const std::string text(fuzz::AsText(in.Rest()));

  // Any text: the byte form is the low byte of each field; the value's last byte is the last
  // field's low byte whatever the other fields hold.
  const std::uint32_t value = ParseDottedValue(text);
  const Bytes4 bytes = ParseDottedBytes(text);
  FUZZ_CHECK(ValueBytes(value)[3] == bytes[3]);
  FUZZ_CHECK(ParseDottedBytes(FormatDotted(value)) == ValueBytes(value));

  // Numbers to text and back.
  const std::string dotted = FormatDotted(x);
  FUZZ_CHECK(dotted.size() >= 7 && dotted.size() <= 15);
  FUZZ_CHECK(ParseDottedValue(dotted) == x);
  FUZZ_CHECK(ParseDottedBytes(dotted) == ValueBytes(x));

  // Fields in the forms people and atoi allow.
  std::string fields;
  Bytes4 expected{};
  for (int i = 0; i < 4; ++i) {
    if (i) fields += '.';
    fields += Field(fieldBytes[i], styles[i]);
    expected[i] = FieldByte(fieldBytes[i], styles[i]);
  }
  FUZZ_CHECK(ParseDottedBytes(fields) == expected);

  // The mask from a prefix length: that many ones from the top, clamped to 0..32.
  const std::uint32_t mask = MaskFromPrefix(prefix);
  const int clamped = prefix < 0 ? 0 : prefix > 32 ? 32 : prefix;
  FUZZ_CHECK(std::popcount(mask) == clamped);
  FUZZ_CHECK((~mask & (~mask + 1)) == 0);  // ones only at the top

  // Subnet tests: against the masked comparison, symmetric, reflexive.
  const std::string mDotted = FormatDotted(m);
  const bool same = (x & m) == (y & m);
  FUZZ_CHECK(SameSubnet(mDotted, x, y) == same);
  FUZZ_CHECK(IsInSubnet(dotted, mDotted, y) == same);
  FUZZ_CHECK(SameSubnet(maskText, x, y) == SameSubnet(maskText, y, x));
  FUZZ_CHECK(SameSubnet(maskText, x, x));
  // Where the address text's fields are bytes, both tests see the same address.
  if (bytes == ValueBytes(value))
    FUZZ_CHECK(IsInSubnet(text, maskText, y) == SameSubnet(maskText, value, y));
  const std::uint32_t maskValue = ParseDottedValue(maskText);
  if (ValueBytes(maskValue) == ParseDottedBytes(maskText))
    FUZZ_CHECK(SameSubnet(maskText, x, y) == ((x & maskValue) == (y & maskValue)));
  FUZZ_CHECK(SameSubnet("", x, y));
  return 0;
}
