// Starts the printer utility as usual and saves its main window, as the X server shows it, to a
// PNG: `tillora_screenshot OUT.png [english]`. With "english" the language button is pressed
// first. Used by scripts/screenshots.sh on a private virtual display.
#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <string>

#include "dialogkit/dialog.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/PosApp.h"

using namespace tillora;

namespace {

int g_status = 1;

void Capture(dk::CDialog& dlg, const QString& out) {
  QWidget* w = dlg.window();
  const QRect frame = w->frameGeometry();
  QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  // Window 0: the root window, so the picture is what the display really shows.
  const QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  if (shot.isNull() || !shot.save(out, "PNG")) {
    std::fprintf(stderr, "cannot save %s\n", out.toLocal8Bit().constData());
  } else {
    g_status = 0;
  }
  dlg.EndDialog(dk::IDCANCEL);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [english]\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  const bool english = argc > 2 && std::string(argv[2]) == "english";
  dk::SetModalHook([out, english](dk::CDialog& dlg) {
    if (english) {
      if (auto* b = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_SWITCH_LANGUAGE))) b->click();
    }
    // Give the display time to map and paint the window before it is read back.
    QTimer::singleShot(800, dlg.window(), [&dlg, out] { Capture(dlg, out); });
  });
  char* qtArgv[] = {argv[0], nullptr};
  TheApp().Run(1, qtArgv);
  return g_status;
}
