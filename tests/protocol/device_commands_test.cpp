/*
 * Pins the exact bytes of the cut, drawer kick and drawer mode commands, where a 0x00 is a
 * parameter to be sent and not an end mark.
 */
#include <gtest/gtest.h>

#include "tillora/protocol/DeviceCommands.h"

using namespace tillora;

namespace {

TEST(DeviceCommands, CutAndDrawerKickAreExactIncludingZeroBytes) {
  EXPECT_EQ(kCutCommand, (Bytes{0x1B, 0x40, 0x1D, 0x56, 0x42, 0x00}));
  EXPECT_EQ(kCutCommand.size(), 6u);
  EXPECT_EQ(kDrawerKickCommand, (Bytes{0x1B, 0x40, 0x1B, 0x70, 0x00, 0x32, 0xC8}));
  EXPECT_EQ(kDrawerKickCommand.size(), 7u);
}

// Modes 0 and 1 have their own byte; other values, negative ones included, fall to 0x03.
TEST(BuildDrawerModeCommand, MapsModeToItsByte) {
  struct Case {
    int mode;
    std::uint8_t m;
  };
  for (const Case c : {Case{0, 0x01}, Case{1, 0x02}, Case{2, 0x03}, Case{-1, 0x03}, Case{3, 0x03},
                       Case{1000, 0x03}}) {
    EXPECT_EQ(BuildDrawerModeCommand(c.mode), (Bytes{0x1B, 0x1F, 0x55, c.m})) << c.mode;
  }
}

}  // namespace
