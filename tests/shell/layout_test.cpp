// Every window of the shell in both languages: no text clipped, no control outside its window.
#include "dialogkit/layout_check.h"
#include "shell_fixture.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/AboutDlg.h"
#include "tillora/shell/BaudRateDlg.h"

using namespace tillora;

using namespace shelltest;

namespace {

// Gives one line for each problem, with the control's id, its text in quotes and what is wrong, so
// that a failure names the control. No problems give an empty string.
std::string Describe(const std::vector<dk::LayoutProblem>& problems) {
  std::string out;
  for (const auto& p : problems) out += std::to_string(p.id) + " '" + p.text + "' " + p.what + "\n";
  return out;
}

TEST_F(MainWindowTest, MainWindowFitsInBothLanguagesAndWhenStartedInEnglish) {
  auto problems = dk::CheckLayout(*dlg);
  EXPECT_TRUE(problems.empty()) << "Chinese:\n" << Describe(problems);
  Click(*dlg, IDC_SWITCH_LANGUAGE);
  problems = dk::CheckLayout(*dlg);
  EXPECT_TRUE(problems.empty()) << "English:\n" << Describe(problems);

  // Here Create itself lays out the English texts, whereas above the switch put them into a window
  // built in Chinese. The two paths set the texts separately, so each is checked.
  SetCurrentLanguage(Language::English);
  CPosDlg english;
  english.Create();
  EXPECT_EQ(english.GetDlgItemText(IDC_BARCODE_TYPE), "Empty");
  EXPECT_EQ(english.GetDlgItemText(IDC_SWITCH_LANGUAGE), "中文简体");
  problems = dk::CheckLayout(english);
  EXPECT_TRUE(problems.empty()) << "started in English:\n" << Describe(problems);
}

TEST_F(MainWindowTest, AboutBoxAndPortSettingsFitInBothLanguages) {
  for (std::uint8_t language : {0, 1}) {
    // The cast makes the trace print 0 or 1; a std::uint8_t would be streamed as a character.
    SCOPED_TRACE(static_cast<int>(language));
    SetCurrentLanguage(language ? Language::English : Language::SimplifiedChinese);
    CPosAboutDlg about(dlg.get());
    about.Create();
    // Proves that the box took the language. Otherwise both rounds could measure the same texts
    // and still pass.
    EXPECT_EQ(about.GetDlgItemText(dk::IDOK), language ? "OK" : "确定");
    auto problems = dk::CheckLayout(about);
    EXPECT_TRUE(problems.empty()) << Describe(problems);

    CBaudRateDlg baud;
    baud.Create();
    EXPECT_EQ(baud.GetDlgItemText(IDC_BAUD_COM_GROUP), language ? "SelectCOM:" : "串口选择:");
    problems = dk::CheckLayout(baud);
    EXPECT_TRUE(problems.empty()) << Describe(problems);
  }
}

}  // namespace
