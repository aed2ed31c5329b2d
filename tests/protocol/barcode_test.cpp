/*
 * Follows barcode content from typed text to printer bytes. ParseBarcodeData turns the text into
 * data bytes, BuildBarcodeCommand puts them behind ESC @, GS k, a type and a count, and
 * BuildBarcodeTextLine writes a readable line from the row's label and what ShownData leaves of
 * the same data. A row of kBarcodeSymbologies supplies the type, the label, the sample ids and the
 * rule for what is left out of the readable line. The samples are read from the string table, so a
 * changed string can fail these tests as well as changed code.
 */
#include "tillora/protocol/Barcode.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/bytes.h"
#include "tillora/resources/strings.h"

using namespace tillora;

namespace {

using testbytes::Ascii;
using testbytes::Concat;

// The data bytes each row's samples stand for; both samples of a row give the same bytes.
const Bytes kSampleData[7] = {
    {0x37, 0x31, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38},
    {0x34, 0x37, 0x31, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38},
    {0x34, 0x37, 0x31, 0x30, 0x31, 0x32, 0x33},
    {0x30, 0x31, 0x32, 0x33, 0x34},
    {0x31, 0x32, 0x33, 0x34, 0x35, 0x36},
    {0x41, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x41},
    {0x7B, 0x42, 0x32, 0x33, 0x34, 0x35, 0x36},
};

// The sample ids run in row order, 105 to 111 for hex and 112 to 118 for plain, so row 3 (CODE39)
// has 108 and 115. A row inserted in the middle would shift the pairing.
TEST(BarcodeSymbology, TableRows) {
  struct Row {
    const char* combo;
    std::uint8_t type;
    const char* label;
    int hexId, plainId;
  };
  const Row expected[7] = {
      {"UPC_A", 0x41, "UPC_A", 105, 112},
      {"JAN13(EAN13)", 0x43, "EAN13_JAN13", 106, 113},
      {"JAN8(EAN8)", 0x44, "EAN8_JAN8", 107, 114},
      {"CODE39", 0x45, "CODE39", 108, 115},
      {"ITF", 0x46, "ITF", 109, 116},
      {"CODABAR", 0x47, "CODABAR", 110, 117},
      {"CODE128", 0x49, "CODE128", 111, 118},
  };
  for (int i = 0; i < 7; ++i) {
    const auto& row = kBarcodeSymbologies[i];
    EXPECT_EQ(row.index, i);
    EXPECT_EQ(row.comboText, expected[i].combo);
    EXPECT_EQ(row.comboTextEnglish, expected[i].combo);
    EXPECT_EQ(row.type, expected[i].type);
    EXPECT_EQ(row.label, expected[i].label);
    // For the seven real rows the language must not change the sample; the empty row below is the
    // reverse, where the language picks 168 or 169 and the hex flag changes nothing.
    for (bool english : {false, true}) {
      EXPECT_EQ(row.SampleId(true, english), expected[i].hexId);
      EXPECT_EQ(row.SampleId(false, english), expected[i].plainId);
    }
  }
  const auto& empty = kBarcodeSymbologies[kBarcodeEmptyRow];
  EXPECT_EQ(empty.index, 7);
  EXPECT_EQ(empty.comboText, "无");
  EXPECT_EQ(empty.comboTextEnglish, "Empty");
  EXPECT_EQ(empty.type, 0xFF);
  EXPECT_EQ(empty.label, "");
  EXPECT_EQ(empty.SampleId(true, false), 168);
  EXPECT_EQ(empty.SampleId(false, false), 168);
  EXPECT_EQ(empty.SampleId(true, true), 169);
  EXPECT_EQ(empty.SampleId(false, true), 169);
}

TEST(ParseBarcodeData, EverySampleGivesItsDataWithTheMatchingFlag) {
  for (std::size_t i = 0; i < 7; ++i) {
    const auto& row = kBarcodeSymbologies[i];
    const std::string& hexSample = LoadString(row.SampleId(true, false));
    const std::string& plainSample = LoadString(row.SampleId(false, false));
    // Stops at a missing text and names its row, because the comparisons below print just the
    // sample, which would be blank.
    ASSERT_FALSE(hexSample.empty()) << row.label;
    ASSERT_FALSE(plainSample.empty()) << row.label;
    EXPECT_EQ(ParseBarcodeData(hexSample, true), kSampleData[i]) << hexSample;
    EXPECT_EQ(ParseBarcodeData(plainSample, false), kSampleData[i]) << plainSample;
  }
}

// One parser input with its result. The name becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct TokenCase {
  const char* name;
  std::string content;
  bool hex;
  Bytes expected;
};

class ParseBarcodeDataTest : public testing::TestWithParam<TokenCase> {};

TEST_P(ParseBarcodeDataTest, OneBytePerToken) {
  EXPECT_EQ(ParseBarcodeData(GetParam().content, GetParam().hex), GetParam().expected);
}

// A token of one character stands for its own code, so "7" gives 0x37, while a longer one is read
// as a number, so "07" gives 0x07. Numbers keep their low eight bits: 300 is 0x12C and gives 0x2C.
// Values beyond int are clamped first, so 99999999999 becomes 0x7FFFFFFF and gives 0xFF, and the
// negative one becomes 0x80000000 and gives 0x00. With the hex flag a single character is a digit
// too, so "a" gives 0x0A. A CR without its LF does not split tokens.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ParseBarcodeDataTest,
    testing::Values(
        TokenCase{"one_char_gives_its_code", "7", false, {0x37}},
        TokenCase{"two_chars_are_a_number", "07", false, {0x07}},
        TokenCase{"low_eight_bits", "300", false, {0x2C}},
        TokenCase{"no_digits_give_zero", "AB", false, {0x00}},
        TokenCase{"minus_one", "-1", false, {0xFF}}, TokenCase{"plus_sign", "+65", false, {0x41}},
        TokenCase{"digits_then_letters", "12ab", false, {0x0C}},
        TokenCase{"sign_alone_is_one_char", "-", false, {0x2D}},
        TokenCase{"lone_cr_inside_is_a_blank_for_atoi", "\r66", false, {0x42}},
        TokenCase{"beyond_int_stops_at_int_max", "99999999999", false, {0xFF}},
        TokenCase{"beyond_int_min_stops_at_int_min", "-99999999999", false, {0x00}},
        TokenCase{"int_max", "2147483647", false, {0xFF}},
        TokenCase{"separators_only", "  \r\n  \r\n", false, {}}, TokenCase{"empty", "", true, {}},
        TokenCase{"crlf_and_spaces_separate", " 1\r\n2  3\r\n", false, {0x31, 0x32, 0x33}},
        TokenCase{"hex_last_two_digits", "1ff 0A a", true, {0xFF, 0x0A, 0x0A}},
        TokenCase{"hex_zero_kept", "00 00", true, {0x00, 0x00}}),
    [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

// The count byte 0x0B is the eleven data bytes that follow it; this row shows its data whole in
// the text line.
TEST(BuildBarcode, UpcASampleCommandAndTextLine) {
  const auto& row = kBarcodeSymbologies[0];
  const Bytes data = ParseBarcodeData(LoadString(112), false);
  EXPECT_EQ(BuildBarcodeCommand(row.type, data),
            (Bytes{0x1B, 0x40, 0x1D, 0x6B, 0x41, 0x0B, 0x37, 0x31, 0x30, 0x31, 0x32, 0x33, 0x34,
                   0x35, 0x36, 0x37, 0x38}));
  EXPECT_EQ(BuildBarcodeTextLine(row.label, ShownData(row, data)),
            Concat({{0x1B, 0x40}, Ascii("UPC_A"), {0x20}, data, {0x0A}}));
}

// The printer needs the A at both ends, so the count is 8 with them, while the readable line loses
// the first and last byte and shows the six digits.
TEST(BuildBarcode, CodabarShowsDataWithoutStartAndStop) {
  const auto& row = kBarcodeSymbologies[5];
  const Bytes data = ParseBarcodeData(LoadString(110), true);
  EXPECT_EQ(BuildBarcodeCommand(row.type, data),
            Concat({{0x1B, 0x40, 0x1D, 0x6B, 0x47, 0x08},
                    {0x41, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x41}}));
  EXPECT_EQ(
      BuildBarcodeTextLine(row.label, ShownData(row, data)),
      Concat(
          {{0x1B, 0x40}, Ascii("CODABAR"), {0x20}, {0x31, 0x32, 0x33, 0x34, 0x35, 0x36}, {0x0A}}));
}

// The leading 0x7B 0x42 selects the code set and is counted in the 7, but the readable line starts
// after it, at 0x32.
TEST(BuildBarcode, Code128ShowsDataWithoutCodeSet) {
  const auto& row = kBarcodeSymbologies[6];
  const Bytes data = ParseBarcodeData(LoadString(118), false);
  EXPECT_EQ(BuildBarcodeCommand(row.type, data),
            (Bytes{0x1B, 0x40, 0x1D, 0x6B, 0x49, 0x07, 0x7B, 0x42, 0x32, 0x33, 0x34, 0x35, 0x36}));
  EXPECT_EQ(
      BuildBarcodeTextLine(row.label, ShownData(row, data)),
      Concat({{0x1B, 0x40}, Ascii("CODE128"), {0x20}, {0x32, 0x33, 0x34, 0x35, 0x36}, {0x0A}}));
}

// Row 5 leaves out one byte at each end and row 6 two at the front. Data shorter than that must
// give an empty result, not a length that wraps below zero: row 5 with {1} has one byte for two
// removals and shows nothing.
TEST(ShownData, DropsOnlyWhatTheRowSaysAndNeverMore) {
  struct Case {
    std::size_t row;
    Bytes data;
    Bytes shown;
  };
  for (const Case& c : {
           Case{0, {1, 2, 3}, {1, 2, 3}},
           Case{5, {1, 2, 3}, {2}},
           Case{5, {1, 2}, {}},
           Case{5, {1}, {}},
           Case{5, {}, {}},
           Case{6, {1, 2, 3}, {3}},
           Case{6, {1, 2}, {}},
           Case{6, {1}, {}},
           Case{7, {9, 8}, {9, 8}},
       }) {
    EXPECT_EQ(ShownData(kBarcodeSymbologies[c.row], c.data), c.shown) << "row " << c.row;
  }
  // With one data byte the CODE128 line shows no data at all.
  EXPECT_EQ(BuildBarcodeTextLine("CODE128", ShownData(kBarcodeSymbologies[6], Bytes{0x7B})),
            Concat({{0x1B, 0x40}, Ascii("CODE128"), {0x20, 0x0A}}));
}

// Content made of separators parses to no data, yet both commands are still built: the count is 0,
// and the text line keeps the space after the label before its line feed.
TEST(BuildBarcode, EmptyContentSendsCountZero) {
  for (const char* content : {"", "   ", "\r\n \r\n"}) {
    const Bytes data = ParseBarcodeData(content, false);
    EXPECT_EQ(BuildBarcodeCommand(0x44, data), (Bytes{0x1B, 0x40, 0x1D, 0x6B, 0x44, 0x00}));
    EXPECT_EQ(BuildBarcodeTextLine("EAN8_JAN8", ShownData(kBarcodeSymbologies[2], data)),
              Concat({{0x1B, 0x40}, Ascii("EAN8_JAN8"), {0x20, 0x0A}}));
  }
}

// The count has one byte, so 256 data bytes give 0x00 there although all 256 follow the six header
// bytes. The length is asserted first because the reads after it rely on it.
TEST(BuildBarcode, CountByteIsLowEightBitsAndAllDataFollows) {
  Bytes data(256);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  const Bytes cmd = BuildBarcodeCommand(0x49, data);
  ASSERT_EQ(cmd.size(), 6u + 256u);
  EXPECT_EQ(cmd[5], 0x00);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), cmd.begin() + 6));

  // Growing to 300 bytes makes the count 44, which tells a wrapped count from one that is merely
  // zeroed on overflow.
  data.resize(300);
  EXPECT_EQ(BuildBarcodeCommand(0x49, data)[5], 300 - 256);
}

// The empty row still goes through both builders. Its type 0xFF is sent as it stands, and with an
// empty label the space comes straight after ESC @.
TEST(BuildBarcode, EmptyRowSendsFfAndNoLabel) {
  const auto& row = kBarcodeSymbologies[kBarcodeEmptyRow];
  const Bytes data = ParseBarcodeData("1 2", false);
  EXPECT_EQ(BuildBarcodeCommand(row.type, data),
            (Bytes{0x1B, 0x40, 0x1D, 0x6B, 0xFF, 0x02, 0x31, 0x32}));
  EXPECT_EQ(BuildBarcodeTextLine(row.label, ShownData(row, data)),
            (Bytes{0x1B, 0x40, 0x20, 0x31, 0x32, 0x0A}));
}

// The height is passed through unchanged, including both ends of the byte range.
TEST(BuildBarHeightCommand, IsGsH) {
  EXPECT_EQ(BuildBarHeightCommand(0xA2), (Bytes{0x1D, 0x68, 0xA2}));
  EXPECT_EQ(BuildBarHeightCommand(0), (Bytes{0x1D, 0x68, 0x00}));
  EXPECT_EQ(BuildBarHeightCommand(255), (Bytes{0x1D, 0x68, 0xFF}));
}

}  // namespace
