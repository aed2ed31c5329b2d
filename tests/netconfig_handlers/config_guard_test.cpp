// The guard setting: the built-in value when the variable is not set, the variable's value when
// it is usable, and a refusal naming the fault (never the default in its place) when it is not.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tillora/netconfig/ConfigGuard.h"
#include "tillora/protocol/NetConfig.h"

using namespace tillora;

namespace {

TEST(ConfigGuard, NotSetGivesTheBuiltInGuard) {
  const ConfigGuardSetting s = ConfigGuardFrom(nullptr);
  EXPECT_TRUE(s.usable());
  EXPECT_EQ(s.guard, std::string(kDefaultConfigGuard));
  EXPECT_EQ(s.guard.size(), 16u);
  EXPECT_FALSE(ValidateConfigGuard(s.guard).has_value());
}

TEST(ConfigGuard, UsableValuesAreTakenAsTheyAre) {
  for (const char* v :
       {"ABCDEFGHIJKLMNOP", "                ", "~!@#$%^&*()_+{}|", "0123456789abcdef"}) {
    const ConfigGuardSetting s = ConfigGuardFrom(v);
    EXPECT_TRUE(s.usable()) << v;
    EXPECT_EQ(s.guard, v);
  }
}

TEST(ConfigGuard, UnusableValuesAreRefusedWithTheReason) {
  const struct {
    const char* value;
    const char* english;
    const char* chinese;
  } cases[] = {
      {"", "not 0", "现在是0个"},
      {"ABCDEFGHIJKLMNO", "not 15", "现在是15个"},
      {"ABCDEFGHIJKLMNOPQ", "not 17", "现在是17个"},
      {"ABCDEFG\tIJKLMNOP", "character 8", "第8个字符"},
      {"ABCDEFGHIJKLMNO\x7F", "character 16", "第16个字符"},
      // 15 ASCII bytes and one of two bytes: 16 bytes, but the last two are no ASCII.
      {"ABCDEFGHIJKLMN\xC3\xA9", "character 15", "第15个字符"},
  };
  for (const auto& c : cases) {
    const ConfigGuardSetting s = ConfigGuardFrom(c.value);
    EXPECT_FALSE(s.usable()) << c.value;
    EXPECT_TRUE(s.guard.empty()) << "a refused value must not fall back to the default";
    EXPECT_NE(s.problem.find(c.english), std::string::npos) << s.problem;
    EXPECT_NE(s.problemChinese.find(c.chinese), std::string::npos) << s.problemChinese;
  }
}

TEST(ConfigGuard, ReadsTheEnvironmentAtTheMomentOfUse) {
  unsetenv(kConfigGuardVariable);
  EXPECT_EQ(ReadConfigGuard().guard, std::string(kDefaultConfigGuard));
  setenv(kConfigGuardVariable, "Site-7 guard:ok!", 1);
  EXPECT_EQ(ReadConfigGuard().guard, "Site-7 guard:ok!");
  setenv(kConfigGuardVariable, "x", 1);
  EXPECT_FALSE(ReadConfigGuard().usable());
  unsetenv(kConfigGuardVariable);
}

}  // namespace
