#include "dialogkit/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace dk {

namespace {

int g_busy = 0;    // open BusyCursor scopes
int g_paused = 0;  // open BusyCursorPause scopes
bool g_shown = false;

// The application's override cursor covers every window of the program, dialogs and message
// boxes included, and the platform sets it on the windows at once, without waiting for the event
// loop that the working handler is blocking.
void Apply() {
  const bool want = g_busy > 0 && g_paused == 0;
  if (want == g_shown || !qGuiApp) return;
  if (want)
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QGuiApplication::restoreOverrideCursor();
  g_shown = want;
}

}  // namespace

BusyCursor::BusyCursor() {
  ++g_busy;
  Apply();
}

BusyCursor::~BusyCursor() {
  --g_busy;
  Apply();
}

BusyCursorPause::BusyCursorPause() {
  ++g_paused;
  Apply();
}

BusyCursorPause::~BusyCursorPause() {
  --g_paused;
  Apply();
}

bool BusyCursorShown() {
  return g_shown;
}

}  // namespace dk
