// Every window of Tillora open at once, in the language given (zh or en), for a screen reader's
// walk over them: the main window, the port settings, the drawer mode and the About box.
#include <QApplication>
#include <QDialog>
#include <cstdio>
#include <cstring>

#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/shell/AboutDlg.h"
#include "tillora/shell/BaudRateDlg.h"
#include "tillora/shell/DrawerSetDlg.h"
#include "tillora/shell/PosApp.h"
#include "tillora/window/PosDlg.h"

using namespace tillora;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("Tillora");
  SetCurrentLanguage(argc > 1 && std::strcmp(argv[1], "en") == 0 ? Language::English
                                                                 : Language::SimplifiedChinese);
  CPosDlg main;
  main.Create();
  main.window()->show();
  CBaudRateDlg ports;
  ports.Create();
  ports.window()->show();
  CDrawerSetDlg drawer;
  drawer.Create();
  drawer.window()->show();
  CPosAboutDlg about(&main);
  about.Create();
  about.window()->show();
  std::puts("ready");
  std::fflush(stdout);
  return app.exec();
}
