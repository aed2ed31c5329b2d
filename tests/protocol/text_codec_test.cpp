#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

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

// The converters keep their iconv descriptors between calls: a call's result must not depend on
// what was converted before it, in this thread or in another.
struct Conversion {
  enum Kind { Encode, DecodeGbk, DecodeBig5 } kind;
  std::string in;
  std::string want;  // ToGbk's bytes, or the decoded UTF-8
};

std::string Convert(const Conversion& c) {
  switch (c.kind) {
    case Conversion::Encode: {
      const ByteVec out = ToGbk(c.in);
      return std::string(out.begin(), out.end());
    }
    case Conversion::DecodeGbk:
      return GbkToUtf8(ByteVec(c.in.begin(), c.in.end()));
    case Conversion::DecodeBig5:
      return Big5ToUtf8(ByteVec(c.in.begin(), c.in.end()));
  }
  return {};
}

// Inputs that stop inside a character or hit bytes the code page lacks, between clean ones.
const std::vector<Conversion>& Conversions() {
  static const std::vector<Conversion> table = {
      {Conversion::Encode, "重设IP成功", "\xD6\xD8\xC9\xE8IP\xB3\xC9\xB9\xA6"},
      {Conversion::Encode, "中\xE4\xB8", "\xD6\xD0??"},  // cut off at the end
      {Conversion::Encode, "AB", "AB"},
      {Conversion::Encode, "\xF0\x9F\x98\x80文", "?\xCE\xC4"},
      {Conversion::Encode, "文", "\xCE\xC4"},
      {Conversion::DecodeGbk, "\xD6\xD0\xD6", "中\xEF\xBF\xBD"},  // a lead byte alone at the end
      {Conversion::DecodeGbk, "\xCE\xC4!", "文!"},
      {Conversion::DecodeGbk, "\xFF!", "\xEF\xBF\xBD!"},  // a byte GBK does not define
      {Conversion::DecodeBig5, "\x41\xA1", "A\xEF\xBF\xBD"},
      {Conversion::DecodeBig5, "\xC1\x70\xBE\xF7", "聯機"},
      {Conversion::DecodeGbk, "", ""},
      {Conversion::Encode, "", ""},
  };
  return table;
}

TEST(TextCodecReuse, ACallIsNotSwayedByTheCallsBeforeIt) {
  // Every order of two cases: the second gives its own result after the first, whatever that was.
  for (const Conversion& first : Conversions()) {
    for (const Conversion& second : Conversions()) {
      EXPECT_EQ(Convert(first), first.want) << first.in;
      EXPECT_EQ(Convert(second), second.want) << second.in << " after " << first.in;
    }
  }
}

TEST(TextCodecReuse, ThreadsConvertAtTheSameTimeWithoutMixingUp) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 300;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      const auto& table = Conversions();
      for (int r = 0; r < kRounds; ++r) {
        // Each thread walks the table from its own starting point, so that at any moment the
        // threads convert different texts in different directions.
        const Conversion& c = table[(static_cast<std::size_t>(t) * 5 + r) % table.size()];
        if (Convert(c) != c.want) ++wrong[t];
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
