// The application's start: the main window runs modally as the main window, and the end.
#include <csignal>

#include "shell_fixture.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"

using namespace tillora;

using namespace shelltest;

namespace {

TEST(Application, RunsTheMainWindowInChineseAndEndsWhenItCloses) {
  SetCurrentLanguage(Language::English);  // left over from before: every start is Chinese
  std::signal(SIGPIPE, SIG_DFL);
  bool wasMain = false;
  std::string switchText;
  std::string appName;
  ScopedHook hook(ActLater([&](dk::CDialog& d) {
    wasMain = TheApp().m_pMainWnd == &d && dynamic_cast<CPosDlg*>(&d) != nullptr;
    switchText = d.GetDlgItemText(IDC_SWITCH_LANGUAGE);
    appName = QCoreApplication::applicationName().toStdString();
    d.window()->close();
  }));
  char name[] = "tillora";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(TheApp().Run(1, argv), 0);
  EXPECT_TRUE(wasMain);
  EXPECT_EQ(switchText, "English");
  EXPECT_EQ(appName, "Tillora") << "message boxes carry the program's name";
  EXPECT_EQ(TheApp().m_pMainWnd, nullptr);
  // A printer hanging up must not end the program: SIGPIPE is ignored process-wide.
  struct sigaction now {};
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  std::signal(SIGPIPE, SIG_DFL);
}

}  // namespace
