/*
 * Checks the ESC v query and how its reply becomes six flags. DecodeStatusReply needs four bytes
 * or more and gives nullopt for less; the flags come from bits in the first three.
 */
#include "tillora/protocol/Status.h"

#include <gtest/gtest.h>

#include <string>

using namespace tillora;

namespace {

TEST(StatusQuery, IsEscV) {
  EXPECT_EQ(kStatusQuery, (Bytes{0x1B, 0x76}));
}

// Six bools in a row compile in any order, so arguments must keep the order noted in the reply
// table.
StatusFlags Flags(bool paperless, bool movePaper, bool cutPaper, bool drawerOpened,
                  bool coverOpened, bool systemBusy) {
  StatusFlags f;
  f.Paperless = paperless;
  f.MovePaper = movePaper;
  f.CutPaper = cutPaper;
  f.DrawerOpened = drawerOpened;
  f.CoverOpened = coverOpened;
  f.SystemBusy = systemBusy;
  return f;
}

struct ReplyCase {
  const char* name;
  Bytes reply;
  std::optional<StatusFlags> expected;
};

class DecodeStatusReplyTest : public testing::TestWithParam<ReplyCase> {};

// The container and the pointer-with-length overloads must give the same result.
TEST_P(DecodeStatusReplyTest, DecodesTheBitTable) {
  const auto& c = GetParam();
  EXPECT_EQ(DecodeStatusReply(c.reply), c.expected);
  EXPECT_EQ(DecodeStatusReply(c.reply.data(), c.reply.size()), c.expected);
}

// The drawer bit is inverted: 0x04 in the first byte means closed, so an all-zero reply reads as
// drawer open. The single-flag cases therefore keep 0x04 set and add one bit: 0x0C adds 0x08 for
// busy, 0x24 adds 0x20 for the cover, 0x44 adds 0x40 for MovePaper.
INSTANTIATE_TEST_SUITE_P(
    Replies, DecodeStatusReplyTest,
    testing::Values(
        ReplyCase{"three_bytes", {0xFF, 0xFF, 0xFF}, std::nullopt},
        ReplyCase{"nothing", {}, std::nullopt},
        // Flags(Paperless, MovePaper, CutPaper, DrawerOpened, CoverOpened, SystemBusy)
        ReplyCase{"all_zero", {0, 0, 0, 0}, Flags(false, false, false, true, false, false)},
        ReplyCase{"all_ones", {0xFF, 0xFF, 0xFF, 0xFF}, Flags(true, true, true, false, true, true)},
        ReplyCase{
            "drawer_bit_only", {0x04, 0, 0, 0}, Flags(false, false, false, false, false, false)},
        ReplyCase{
            "cut_and_paperless", {0, 0x80, 0x08, 0}, Flags(true, false, true, true, false, false)},
        ReplyCase{"busy", {0x0C, 0, 0, 0}, Flags(false, false, false, false, false, true)},
        ReplyCase{"cover", {0x24, 0, 0, 0}, Flags(false, false, false, false, true, false)},
        ReplyCase{"move_paper", {0x44, 0, 0, 0}, Flags(false, true, false, false, false, false)},
        // Bits outside the table and byte 4 change nothing.
        ReplyCase{"other_bits_ignored",
                  {0x97, 0x7F, 0xF7, 0xFF},
                  Flags(false, false, false, false, false, false)},
        ReplyCase{"fifth_byte_ignored",
                  {0, 0x80, 0x08, 0, 0xFF},
                  Flags(true, false, true, true, false, false)}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// The stated length of 4 would be enough, so it is the null pointer alone that gives no reply
// here.
TEST(DecodeStatusReply, NullBufferIsNoReply) {
  EXPECT_EQ(DecodeStatusReply(nullptr, 4), std::nullopt);
}

}  // namespace
