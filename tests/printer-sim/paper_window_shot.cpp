// Draws Tillora's test page on the virtual printer's paper window on a real X display and saves
// the window as a PNG (scripts/screenshot-paper.sh).
#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>

#include "tillora/protocol/TestPage.h"
#include "tools/printer-sim/paper/escpos_interpreter.h"
#include "tools/printer-sim/paper_window.h"

using namespace tillora;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  const int width = paper::kDots80;
  printersim::PaperWindow window("printer-sim: RAD76 Ozuzir", width);
  paper::Interpreter printer({width, paper::CjkSet::kBig5});
  auto items = printer.Feed(BuildTestPage(2026, 12, 15, 10, 30, 0));
  auto rest = printer.Finish();
  items.insert(items.end(), rest.begin(), rest.end());
  window.Printed(printersim::JobInfo{1, "9100", 1, ""}, items);
  window.resize(width + 60, 1100);
  window.show();
  int status = 1;
  QTimer::singleShot(800, [&] {
    // The top of the page: the Big5 header and the first code page tables.
    window.verticalScrollBar()->setValue(0);
    QTimer::singleShot(300, [&] {
      status = window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
      app.quit();
    });
  });
  app.exec();
  return status;
}
