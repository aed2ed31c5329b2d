// The text catalogue: the language of the moment picks the text, placeholders are filled once,
// and every control text names a control of its own window.
#include "tillora/resources/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "dialogkit/template.h"
#include "tests/support/language_scope.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/strings.h"
#include "tillora/resources/templates.h"

using namespace tillora;

namespace {

using testlang::LanguageScope;

bool HasControl(const dk::DialogTemplate& t, int id) {
  return std::any_of(t.controls.begin(), t.controls.end(),
                     [id](const dk::ControlTemplate& c) { return c.id == id; });
}

TEST(Messages, TheLanguageOfTheMomentPicksTheText) {
  {
    LanguageScope chinese(Language::SimplifiedChinese);
    EXPECT_EQ(Text(msg::kSendFailed), "发送数据失败!");
  }
  {
    LanguageScope english(Language::English);
    EXPECT_EQ(Text(msg::kSendFailed), "Send datas failed!");
  }
}

TEST(Messages, PlaceholdersAreFilledInOnePass) {
  const BilingualText pattern{"甲%1乙%2丙", "a %1 b %2 c %3 d %% e %"};
  {
    LanguageScope english(Language::English);
    // An argument that itself holds a placeholder is taken as it is; a placeholder without an
    // argument and a lone percent sign stay.
    EXPECT_EQ(Text(pattern, {"%2", "x"}), "a %2 b x c %3 d %% e %");
    EXPECT_EQ(Text(pattern, {}), "a %1 b %2 c %3 d %% e %");
  }
  LanguageScope chinese(Language::SimplifiedChinese);
  EXPECT_EQ(Text(pattern, {"一", "二"}), "甲一乙二丙");
}

TEST(Messages, TheRightsTextNamesTheReadmeSection) {
  LanguageScope english(Language::English);
  EXPECT_EQ(Text(msg::kNoNetworkRight, {"Rights"}),
            "Changing the network configuration needs the right CAP_NET_ADMIN, which Tillora does "
            "not have. Nothing was changed and nothing was sent to the printer.\n\nThe README "
            "section \"Rights\" tells how to grant it.");
}

TEST(Messages, EveryControlTextNamesAControlOfItsWindow) {
  const struct {
    const char* window;
    std::span<const ControlText> texts;
    const dk::DialogTemplate& tmpl;
  } windows[] = {
      {"about", kAboutTexts, AboutTemplate()},
      {"status", kStatusTexts, StatusTemplate()},
      {"drawer mode", kDrawerSetTexts, DrawerSetTemplate()},
      {"port settings", kBaudRateTexts, BaudRateTemplate()},
  };
  for (const auto& w : windows) {
    ASSERT_FALSE(w.texts.empty()) << w.window;
    for (const ControlText& t : w.texts)
      EXPECT_TRUE(HasControl(w.tmpl, t.controlId)) << w.window << " " << t.controlId;
  }
  for (int i = 0; i < kWindowTextCount; ++i)
    EXPECT_TRUE(HasControl(MainTemplate(), kWindowTexts[i].controlId)) << kWindowTexts[i].controlId;
  EXPECT_TRUE(HasControl(MainTemplate(), kTraditionalTestText.controlId));
}

}  // namespace
