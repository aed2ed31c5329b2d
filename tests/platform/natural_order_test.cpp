/*
 * Checks that platform::NaturalLess compares digit runs by value, first by sorting a list of
 * device names, then on single pairs.
 */
#include "platform/natural_order.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

TEST(NaturalOrder, SortsSysfsNamesByBusThenPortPath) {
  std::vector<std::string> names = {"2-1",  "1-10",    "1-2",  "1-1.10", "1-1.2", "1-1",
                                    "10-1", "1-1.2.1", "lp10", "lp2",    "lp0"};
  std::sort(names.begin(), names.end(),
            [](const auto& a, const auto& b) { return platform::NaturalLess(a, b); });
  // 1-1.10 comes before 1-2 because the numbers after the dash, 1 and 2, decide before the longer
  // tail counts.
  const std::vector<std::string> want = {"1-1", "1-1.2", "1-1.2.1", "1-1.10", "1-2", "1-10",
                                         "2-1", "10-1",  "lp0",     "lp2",    "lp10"};
  EXPECT_EQ(names, want);
}

TEST(NaturalOrder, IsAStrictOrder) {
  // Equal values still get an order, 1 before 01, so the two spellings are not equivalent. The
  // last pair exceeds 64 bits, so converting to such an integer would overflow.
  const struct {
    const char* a;
    const char* b;
    bool less;
  } cases[] = {
      {"", "", false},
      {"", "a", true},
      {"a", "", false},
      {"1", "1", false},
      {"01", "1", false},
      {"1", "01", true},
      {"9", "10", true},
      {"10", "9", false},
      {"a9", "a10", true},
      {"a", "b", true},
      {"1-1", "1-1.2", true},
      {"1-1.2", "1-1", false},
      {"99999999999999999999", "100000000000000000000", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " < " + c.b);
    EXPECT_EQ(platform::NaturalLess(c.a, c.b), c.less);
  }
}

}  // namespace
