#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Big5ToUtf8;
using platform::GbkOffsetToCharIndex;
using platform::GbkToUtf8;
using platform::ToGbk;
using ByteVec = std::vector<std::uint8_t>;

TEST(ToGbk, EncodesChineseAndKeepsAscii) {
  EXPECT_EQ(ToGbk("重设IP成功"),
            (ByteVec{0xD6, 0xD8, 0xC9, 0xE8, 0x49, 0x50, 0xB3, 0xC9, 0xB9, 0xA6}));
  EXPECT_EQ(ToGbk("AB\r\nCD"), (ByteVec{'A', 'B', 0x0D, 0x0A, 'C', 'D'}));
  EXPECT_EQ(ToGbk(std::string("a\0b", 3)), (ByteVec{'a', 0x00, 'b'}));
  EXPECT_EQ(ToGbk(""), ByteVec{});
}

TEST(ToGbk, UnencodableAndMalformedBecomeOneQuestionMarkEach) {
  struct Case {
    std::string utf8;
    ByteVec gbk;
  };
  for (const Case& c : {
           Case{"\xF0\x9F\x98\x80", {'?'}},  // an emoji GBK lacks
           Case{"A\xF0\x9F\x98\x80"
                "B",
                {'A', '?', 'B'}},
           Case{"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", {'?', '?'}},
           Case{"\xEA\xB0\x80中", {'?', 0xD6, 0xD0}},  // a Hangul syllable, then 中
           Case{"\xFF"
                "A",
                {'?', 'A'}},  // not UTF-8 at all
           Case{"\xE4\xB8"
                "A",
                {'?', '?', 'A'}},                  // cut-off sequence, A kept
           Case{"A\xE4\xB8", {'A', '?', '?'}},     // cut off by the end
           Case{"\xED\xA0\x80", {'?', '?', '?'}},  // a surrogate
           // Tag characters, which the C library's converters drop unreported.
           Case{"A\xF3\xA0\x80\xAC"
                "B\xF3\xA0\x81\xBF",
                {'A', '?', 'B', '?'}},
           Case{"\xF3\xA0\x80\xAC\xF3\xA0\x80\xAC\xE4\xB8\xAD", {'?', '?', 0xD6, 0xD0}},
           Case{"\xF3\xA0\x80", {'?', '?', '?'}},  // a cut-off one
       }) {
    EXPECT_EQ(ToGbk(c.utf8), c.gbk) << testing::PrintToString(c.utf8);
  }
}

TEST(ToGbk, LongTextPassesThroughTheBufferIntact) {
  std::string utf8;
  ByteVec gbk;
  for (int i = 0; i < 2000; ++i) {
    utf8 += "中A\xF0\x9F\x98\x80";
    gbk.insert(gbk.end(), {0xD6, 0xD0, 'A', '?'});
  }
  EXPECT_EQ(ToGbk(utf8), gbk);
}

TEST(GbkToUtf8, DecodesAndReplacesWhatGbkDoesNotDefine) {
  EXPECT_EQ(GbkToUtf8(ByteVec{0xD6, 0xD8, 0xC9, 0xE8, 0x49, 0x50}), "重设IP");
  EXPECT_EQ(GbkToUtf8(ToGbk("欢迎使用专业POS票据打印机")), "欢迎使用专业POS票据打印机");
  EXPECT_EQ(GbkToUtf8(ByteVec{'A', 0xFF, 'B'}),
            "A\xEF\xBF\xBD"
            "B");
  EXPECT_EQ(GbkToUtf8(ByteVec{'A', 0xD6}), "A\xEF\xBF\xBD");  // lead byte cut off by the end
}

TEST(Big5ToUtf8, DecodesTraditionalText) {
  EXPECT_EQ(Big5ToUtf8(ByteVec{0xC1, 0x70, 0xBE, 0xF7, 0xB4, 0xFA, 0xB8, 0xD5}), "聯機測試");
  EXPECT_EQ(Big5ToUtf8(ByteVec{0xA1, 0xAF, 0x20, 0xA1, 0x52}), "＊ ﹕");
  EXPECT_EQ(Big5ToUtf8(ByteVec{0x41, 0xA1}), "A\xEF\xBF\xBD");
}

TEST(GbkOffsetToCharIndex, MapsEveryByteBackToItsCharacter) {
  // 中 (2 bytes), A, emoji (one '?'), 文 (2 bytes), malformed byte (one '?'), G.
  const std::string text = "中A\xF0\x9F\x98\x80文\xFFG";
  const ByteVec gbk = ToGbk(text);
  ASSERT_EQ(gbk.size(), 8u);
  const std::size_t expected[] = {0, 0, 1, 2, 3, 3, 4, 5};
  for (std::size_t offset = 0; offset < gbk.size(); ++offset) {
    EXPECT_EQ(GbkOffsetToCharIndex(text, offset), expected[offset]) << offset;
  }
  EXPECT_EQ(GbkOffsetToCharIndex(text, gbk.size()), 6u);
  EXPECT_EQ(GbkOffsetToCharIndex(text, 1000), 6u);
  EXPECT_EQ(GbkOffsetToCharIndex("", 0), 0u);
}

}  // namespace
