/*
 * Tests the way from hexadecimal text to a print command. ParseHexText folds each group of
 * characters into one byte, FindInvalidHexChar gives the offset of the first character that is not
 * allowed, and BuildTextPrintCommand puts 1B 40 before a body and 0A after it. The parser still
 * gives bytes for characters the checker points at, so its table pins exact wrapped values and not
 * refusals. The two parameterised suites run one function over a table of rows, while the plain
 * tests feed the parser's result to the other functions.
 */
#include <gtest/gtest.h>

#include <string>

#include "tillora/protocol/TextPrint.h"

using namespace tillora;

namespace {

// The name is both the failure message and the suffix of the generated test, so it must be unique
// in the table and hold only letters, digits and underscores. The text is built from a literal as
// a C string: a zero byte in it would end it early.
struct HexCase {
  const char* name;
  std::string text;
  Bytes expected;
};

class ParseHexTextTest : public testing::TestWithParam<HexCase> {};

TEST_P(ParseHexTextTest, GivesOneBytePerGroup) {
  EXPECT_EQ(ParseHexText(GetParam().text), GetParam().expected) << GetParam().name;
}

// A group folds from left to right as ((value * 16) & FF) | digit, so "123" goes 01, 12, 23. The
// OR differs from a sum once a digit exceeds 15: "hello" goes 11, 1E, F5, 55, 58, where adding
// would end in 68.
INSTANTIATE_TEST_SUITE_P(
    Groups, ParseHexTextTest,
    testing::Values(
        HexCase{"init_and_lf", "1b 40 0A", {0x1B, 0x40, 0x0A}},
        HexCase{"mixed_case_one_group", "4a4B", {0x4B}},
        HexCase{"two_groups", "4a 4B", {0x4A, 0x4B}},
        HexCase{"several_spaces", "   41    42   ", {0x41, 0x42}},
        HexCase{"last_two_digits", "123", {0x23}}, HexCase{"one_digit", "A", {0x0A}},
        HexCase{"digits_spelling_crlf", "0D0A", {0x0A}},
        HexCase{"only_separators", "  \r\n \r\n\r\n  ", {}}, HexCase{"empty", "", {}},
        HexCase{"zero_byte_kept", "00 41", {0x00, 0x41}},
        HexCase{"crlf_separates", "41\r\n42\r\n", {0x41, 0x42}},
        HexCase{"lower_case_letters", "hello", {0x58}},
        HexCase{"letters_above_f_one_char", "z", {0x23}},  // 'z' - 87 = 35
        // Characters below '0' wrap modulo 256: '!' - 48 = -15 -> F1; 16 * -15 -> 10; 10 | F1 = F1.
        HexCase{"punctuation_wraps", "!!", {0xF1}},
        // A GBK character inside a group: its bytes count as below '9'. 0xB0 - 48 = 0x80,
        // 0xA1 - 48 = 0x71 -> (16 * 0x80) & FF = 00, | 71.
        HexCase{"gbk_pair_is_a_group", "\xB0\xA1", {0x71}},
        HexCase{"gbk_byte_before_digit",
                "\xB0"
                "5",
                {0x05}},
        HexCase{"digit_after_gbk_char",
                "1\xB0\xA1"
                "7 2",
                {0x17, 0x02}},
        // A lone CR belongs to the group and swallows the character after it.
        HexCase{"lone_cr_swallows_space", "41\r 42", {0x42}},
        HexCase{"lone_cr_swallows_letter", "41\rX 42", {0xDD, 0x42}},  // 1 -> 10, CR -> DD
        HexCase{"lone_cr_at_end_loses_group", "41 42\r", {0x41}},
        // The first CR swallows the second, so the LF is left inside the group.
        HexCase{"lone_cr_breaks_the_pair_after_it", "41\r\r\n42", {0x42}},
        HexCase{"lone_lf_is_a_character", "4\n", {0xDA}}),  // 40 | (10 - 48) & FF
    [](const testing::TestParamInfo<HexCase>& info) { return std::string(info.param.name); });

struct InvalidCase {
  const char* name;
  std::string text;
  // A byte offset counted from zero, or nullopt when every character is allowed. It can equal the
  // size of the text, so it is not always an index that can be read.
  std::optional<std::size_t> expected;
};

class FindInvalidHexCharTest : public testing::TestWithParam<InvalidCase> {};

TEST_P(FindInvalidHexCharTest, PointsAtTheFirstBadCharacter) {
  EXPECT_EQ(FindInvalidHexChar(GetParam().text), GetParam().expected) << GetParam().name;
}

// CR is allowed only with LF right behind it; otherwise the offset is that of the character after
// the CR. In "1\r\r\n" the CR at 1 is followed by another CR, which gives 2.
INSTANTIATE_TEST_SUITE_P(
    Characters, FindInvalidHexCharTest,
    testing::Values(InvalidCase{"g_after_space", "12 G4", 3},
                    InvalidCase{"all_allowed", "0123456789 ABCDEF abcdef", std::nullopt},
                    InvalidCase{"crlf_is_allowed", "1b\r\n40\r\n", std::nullopt},
                    InvalidCase{"empty", "", std::nullopt},
                    InvalidCase{"lone_cr_points_after_it", "12\r34", 3},
                    InvalidCase{"lone_cr_last_points_past_end", "12\r", 3},
                    InvalidCase{"cr_cr_lf_first_cr_is_lone", "1\r\r\n", 2},
                    InvalidCase{"lone_lf", "12\n", 2}, InvalidCase{"tab", "\t12", 0},
                    InvalidCase{"first_of_several", "1x y", 1},
                    InvalidCase{"gbk_byte", "41 \xB0\xA1", 3}),
    [](const testing::TestParamInfo<InvalidCase>& info) { return std::string(info.param.name); });

TEST(BuildTextPrintCommand, WrapsTheBodyInInitAndLineFeed) {
  const Bytes hello{'H', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(BuildTextPrintCommand(hello), (Bytes{0x1B, 0x40, 0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x0A}));

  const Bytes twoLines{'A', 'B', 0x0D, 0x0A, 'C', 'D'};
  EXPECT_EQ(BuildTextPrintCommand(twoLines),
            (Bytes{0x1B, 0x40, 0x41, 0x42, 0x0D, 0x0A, 0x43, 0x44, 0x0A}));

  // An empty body is no special case: the frame alone goes out.
  EXPECT_EQ(BuildTextPrintCommand(Bytes{}), (Bytes{0x1B, 0x40, 0x0A}));
}

TEST(BuildTextPrintCommand, KeepsZeroBytesOfAParsedBody) {
  EXPECT_EQ(BuildTextPrintCommand(ParseHexText("00 41")), (Bytes{0x1B, 0x40, 0x00, 0x41, 0x0A}));
  // The frame is added even when the body brings its own 1B 40 and 0A, so both appear twice.
  EXPECT_EQ(BuildTextPrintCommand(ParseHexText("1b 40 0A")),
            (Bytes{0x1B, 0x40, 0x1B, 0x40, 0x0A, 0x0A}));
  EXPECT_EQ(BuildTextPrintCommand(ParseHexText(" \r\n ")), (Bytes{0x1B, 0x40, 0x0A}));
}

TEST(ParseHexText, ReadsAllByteValuesWithoutLosingAny) {
  // Every byte 00-FF written as two upper-case digits comes back in order.
  std::string text;
  Bytes expected;
  const char* digits = "0123456789ABCDEF";
  for (int b = 0; b < 256; ++b) {
    text += digits[b >> 4];
    text += digits[b & 15];
    // A line ends after each sixteenth byte, so both separators occur, and the CR LF after FF must
    // not add a byte of its own.
    text += (b % 16 == 15) ? "\r\n" : " ";
    expected.push_back(static_cast<std::uint8_t>(b));
  }
  EXPECT_EQ(ParseHexText(text), expected);
  EXPECT_EQ(FindInvalidHexChar(text), std::nullopt);
}

}  // namespace
