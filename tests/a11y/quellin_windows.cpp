// Every window of Quellin open at once, for a screen reader's walk over them: the main window
// and the About box.
#include <QApplication>
#include <QDialog>
#include <cstdio>

#include "quellin/shell/AboutDlg.h"
#include "quellin/shell/MyDlg.h"

using namespace quellin;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("Quellin");
  CMyDlg main;
  main.Create();
  main.window()->show();
  CAboutDlg about(&main);
  about.Create();
  about.window()->show();
  std::puts("ready");
  std::fflush(stdout);
  return app.exec();
}
