/*
 * Rebuilds the printer's test page from its parts and compares it with the stored hex text and
 * with BuildTestPage. The body is a Big5 header, then code page sections 0 to 10 and 16 to 21,
 * then ESC a 1; the date, the closing text and one line feed come after it. HexPairsToBytes
 * decodes the stored text, while the expected header goes through the test helper FromHex, so the
 * two sides do not share a decoder. Many offsets are fixed numbers, so a change in the header's
 * length moves them all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/text_codec.h"
#include "tests/support/bytes.h"
#include "tillora/protocol/TestPage.h"
#include "tillora/resources/strings.h"

using namespace tillora;

namespace {

using testbytes::Ascii;
using testbytes::FromHex;

// The header rows with Big5 text and the Traditional text each one must read as.
struct HeaderRow {
  const char* bytes;
  const char* text;  // nullptr for control bytes
};

// The rows are joined in order to form the start of the body, so control rows matter as much as
// text rows. The ASCII parts are kept exactly as the page has them, odd spellings and the single
// CR LF included.
const HeaderRow kHeader[] = {
    {"1B 40", nullptr},
    {"0A 0A 0A", nullptr},
    {"1C 21 0C", nullptr},
    {"1B 61 01", nullptr},
    {"C1 70 BE F7 B4 FA B8 D5 0A", "聯機測試\n"},
    {"1C 21 00", nullptr},
    {"1B 61 00", nullptr},
    {"0A 0A", nullptr},
    {"A7 DE B3 4E AB FC BC D0 A1 52 0A", "技術指標﹕\n"},
    {"09 A1 AF 20 A5 B4 A6 4C BC 65 AB D7 A1 52 20 37 32 6D 6D 0A", "\t＊ 打印寬度﹕ 72mm\n"},
    {"09 A1 AF 20 A5 B4 A6 4C B3 74 AB D7 A1 52 20 32 33 30 6D 6D 2F 53 0A",
     "\t＊ 打印速度﹕ 230mm/S\n"},
    {"09 A1 AF 20 A5 B4 A6 4C B1 4B AB D7 A1 52 20 35 37 36 64 6F 74 2F 4C 2C 35 31 32 64 6F 74 2F "
     "4C 0A",
     "\t＊ 打印密度﹕ 576dot/L,512dot/L\n"},
    {"09 A1 AF 20 A8 CF A5 CE B9 D8 A9 52 A1 52 20 31 30 30 4B 4D 0A", "\t＊ 使用壽命﹕ 100KM\n"},
    {"09 A1 AF 20 B9 71 B7 BD AD 6E A8 44 A1 52 20 32 34 56 44 43 2F 32 2E 35 41 0A",
     "\t＊ 電源要求﹕ 24VDC/2.5A\n"},
    {"09 A1 AF 20 A6 EA A6 E6 B1 B5 A4 66 A1 52 20 34 38 30 30 62 70 73 2F 39 36 30 30 62 70 73 2F "
     "31 39 32 30 30 62 70 73 2F 0A",
     "\t＊ 串行接口﹕ 4800bps/9600bps/19200bps/\n"},
    {"09 09 20 20 20 20 20 20 33 38 34 4F 4F 62 70 73 2C 4E 2C 38 2C 31 3B 44 42 32 35 2F 4D 41 4C "
     "45 0A",
     "\t\t      384OObps,N,8,1;DB25/MALE\n"},
    {"09 A1 AF 20 A8 C3 A6 E6 B1 B5 A4 66 A1 52 20 43 45 4E 54 52 4F 4E 49 43 3B 20 49 45 45 45 20 "
     "31 32 38 34 2D 42 2F 46 45 4D 0D 0A",
     "\t＊ 並行接口﹕ CENTRONIC; IEEE 1284-B/FEM\r\n"},
    {"09 09 20 20 20 20 20 20 41 4C 45 0A", "\t\t      ALE\n"},
    {"0A", nullptr},
};

// One code page sample: a title, ESC t with the page number, the 128 characters from 0x80 to 0xFF,
// and two line feeds. That is 145 bytes for a one-digit page and 146 for a two-digit one. The
// counter is wider than a byte because a byte could never pass 0xFF and the loop would not end.
Bytes Section(unsigned page) {
  Bytes s = Ascii("code page " + std::to_string(page) + "\n");
  s.insert(s.end(), {0x1B, 0x74, static_cast<std::uint8_t>(page)});
  for (unsigned b = 0x80; b <= 0xFF; ++b) s.push_back(static_cast<std::uint8_t>(b));
  s.insert(s.end(), {0x0A, 0x0A});
  return s;
}

Bytes ExpectedBody() {
  Bytes body;
  for (const auto& row : kHeader) {
    const Bytes b = FromHex(row.bytes);
    body.insert(body.end(), b.begin(), b.end());
  }
  // Catches a slip in the header table by itself, before the sections hide it in a long mismatch.
  // EXPECT is used because ASSERT cannot return from a function that gives a value.
  EXPECT_EQ(body.size(), 292u);
  body.insert(body.end(), {0x1C, 0x2E});
  for (unsigned n = 0; n <= 10; ++n) {
    const Bytes s = Section(n);
    body.insert(body.end(), s.begin(), s.end());
  }
  // FS . is sent again before the second run of pages. The total is 292 + 2 + 1596 + 2 + 876 + 3 =
  // 2771 bytes.
  body.insert(body.end(), {0x1C, 0x2E});
  for (unsigned n = 16; n <= 21; ++n) {
    const Bytes s = Section(n);
    body.insert(body.end(), s.begin(), s.end());
  }
  body.insert(body.end(), {0x1B, 0x61, 0x01});
  return body;
}

Bytes Body() {
  return HexPairsToBytes(kTestPageHex);
}

// The result counts from the start of hay, not from the given offset, and is npos when nothing
// matches. The offset must not exceed hay's size.
std::size_t Find(const Bytes& hay, const Bytes& needle, std::size_t from = 0) {
  const auto it = std::search(hay.begin() + static_cast<std::ptrdiff_t>(from), hay.end(),
                              needle.begin(), needle.end());
  return it == hay.end() ? std::string::npos : static_cast<std::size_t>(it - hay.begin());
}

// Characters are taken two at a time, so odd or empty input drops what has no partner and gives no
// error.
TEST(HexPairsToBytes, ExactRule) {
  EXPECT_EQ(HexPairsToBytes("1B400A"), (Bytes{0x1B, 0x40, 0x0A}));
  EXPECT_EQ(HexPairsToBytes("00FF"), (Bytes{0x00, 0xFF}));
  EXPECT_EQ(HexPairsToBytes("ABC"), (Bytes{0xAB}));  // the lone last character is dropped
  EXPECT_EQ(HexPairsToBytes("A"), Bytes{});
  EXPECT_EQ(HexPairsToBytes(""), Bytes{});
  // Not a general hex reader: 'a' counts as 0x61 - 0x37 = 0x2A, so "1a" is 16 + 42 = 0x3A.
  EXPECT_EQ(HexPairsToBytes("1a"), (Bytes{0x3A}));
}

// The closing is kept both as a constant and as string 175, and the two must stay equal. It
// decodes to 5 bytes before the text, 17 of text and 10 after it, 32 in all, with the cut's 0x00
// among them.
TEST(TestPage, ClosingTextIsStringOneSeventyFive) {
  EXPECT_EQ(kTestPageClosingHex, LoadString(175));
  const Bytes expected = [] {
    Bytes b{0x0A, 0x0A, 0x1B, 0x21, 0x20};
    const Bytes text = Ascii("*** completed ***");
    b.insert(b.end(), text.begin(), text.end());
    b.insert(b.end(), {0x0A, 0x0A, 0x0A, 0x1D, 0x56, 0x42, 0x00, 0x1B, 0x40, 0x0A});
    return b;
  }();
  EXPECT_EQ(HexPairsToBytes(kTestPageClosingHex), expected);
  EXPECT_EQ(expected.size(), 32u);
}

// Two digits for each of the 2771 body bytes give 5542. Lower-case digits must stay out, because
// HexPairsToBytes would read them as other values.
TEST(TestPage, HexTextIsUpperCaseDigitsOfTheWholeBody) {
  EXPECT_EQ(kTestPageHex.size(), 5542u);
  EXPECT_TRUE(kTestPageHex.starts_with("1B400A0A0A1C210C1B6101C170BEF7B4FAB8D50A"));
  EXPECT_TRUE(std::all_of(kTestPageHex.begin(), kTestPageHex.end(),
                          [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }));
}

TEST(TestPage, BodyIsHeaderAndCodePageSections) {
  const Bytes body = Body();
  ASSERT_EQ(body.size(), 2771u);
  EXPECT_EQ(body, ExpectedBody());

  // Ends with the section of code page 21, then ESC a 1.
  const Bytes last = Section(21);
  ASSERT_EQ(last.size(), 146u);
  // The section is 13 title bytes, 3 of command, 128 characters and 2 line feeds; the further 3
  // stepped over are the final ESC a 1.
  EXPECT_TRUE(std::equal(last.begin(), last.end(), body.end() - 3 - 146));
  EXPECT_EQ(Bytes(body.end() - 3, body.end()), (Bytes{0x1B, 0x61, 0x01}));

  // FS . stands right before the sections of pages 0 and 16.
  EXPECT_EQ(Find(body, Bytes{0x1C, 0x2E}), 292u);
  // The title comes two bytes after the header's end at 292, the width of FS . itself.
  EXPECT_EQ(Find(body, Ascii("code page 0\n")), 294u);
  const std::size_t page16 = Find(body, Ascii("code page 16\n"));
  ASSERT_NE(page16, std::string::npos);
  EXPECT_EQ(Bytes(body.begin() + static_cast<std::ptrdiff_t>(page16) - 2,
                  body.begin() + static_cast<std::ptrdiff_t>(page16)),
            (Bytes{0x1C, 0x2E}));
  // Neither the title nor the ESC t command of the skipped pages may appear.
  for (unsigned n = 11; n <= 15; ++n) {
    EXPECT_EQ(Find(body, Ascii("code page " + std::to_string(n) + "\n")), std::string::npos) << n;
    EXPECT_EQ(Find(body, Bytes{0x1B, 0x74, static_cast<std::uint8_t>(n)}), std::string::npos) << n;
  }
}

TEST(TestPage, HeaderTextIsTraditionalChineseInBig5) {
  for (const auto& row : kHeader) {
    if (row.text == nullptr) continue;
    EXPECT_EQ(platform::Big5ToUtf8(FromHex(row.bytes)), row.text);
  }
  const Bytes body = Body();
  // The four control rows before this text take 2 + 3 + 3 + 3 = 11 bytes; four two-byte characters
  // and a line feed end it at 20.
  EXPECT_EQ(platform::Big5ToUtf8(Bytes(body.begin() + 11, body.begin() + 20)), "聯機測試\n");
}

// The ESC a 1 that ends the body centres the date behind it. The closing text ends in 1B 40 0A,
// and the page adds one more 0A, which is the extra 1 in the size.
TEST(TestPage, DateFollowsTheBodyAndThePageEndsAfterTheCut) {
  const Bytes page = BuildTestPage(2016, 1, 5, 8, 7, 6);
  const Bytes date = Ascii("2016-1-5 8:7:6");
  const Bytes closing = HexPairsToBytes(kTestPageClosingHex);
  ASSERT_EQ(page.size(), 2771u + date.size() + 32u + 1u);
  const Bytes body = Body();
  EXPECT_TRUE(std::equal(body.begin(), body.end(), page.begin()));
  EXPECT_EQ(Bytes(page.begin() + 2768, page.begin() + 2771), (Bytes{0x1B, 0x61, 0x01}));
  EXPECT_EQ(Bytes(page.begin() + 2771, page.begin() + 2771 + 14), date);
  EXPECT_TRUE(std::equal(closing.begin(), closing.end(), page.begin() + 2771 + 14));
  EXPECT_EQ(Bytes(page.end() - 4, page.end()), (Bytes{0x1B, 0x40, 0x0A, 0x0A}));
}

// The date's length varies with its values, from 14 characters here to 19, so the page size is
// worked out from the text; 33 is the closing's 32 bytes and the last line feed.
TEST(TestPage, DateHasNoLeadingZeros) {
  struct Case {
    unsigned y, mo, d, h, mi, s;
    const char* text;
  };
  for (const Case& c : {Case{2015, 4, 7, 9, 5, 3, "2015-4-7 9:5:3"},
                        Case{2024, 12, 31, 23, 59, 59, "2024-12-31 23:59:59"},
                        Case{2000, 1, 1, 0, 0, 0, "2000-1-1 0:0:0"}}) {
    const Bytes page = BuildTestPage(c.y, c.mo, c.d, c.h, c.mi, c.s);
    const Bytes text = Ascii(c.text);
    ASSERT_EQ(page.size(), 2771u + text.size() + 33u);
    EXPECT_EQ(
        Bytes(page.begin() + 2771, page.begin() + 2771 + static_cast<std::ptrdiff_t>(text.size())),
        text);
  }
}

}  // namespace
