// Draws Quellin's window on the display in $DISPLAY (a private virtual one, see
// scripts/screenshot-quellin.sh) and saves it as a PNG: quellin_screenshot OUT.png
#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QTest>
#include <cstdio>

#include "quellin/shell/MyDlg.h"

using namespace quellin;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  CMyDlg dlg;
  dlg.Create();
  QDialog* window = dlg.window();
  window->show();
  if (!QTest::qWaitForWindowExposed(window, 5000)) {
    std::fprintf(stderr, "the window was never shown\n");
    return 1;
  }
  QTest::qWait(200);  // let the fonts settle
  if (!window->grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "could not save %s\n", argv[1]);
    return 1;
  }
  return 0;
}
