// The busy cursor over every window of the program while a handler works. The handlers block the
// window (a connect waits up to a second, an address change several), so the cursor tells the user
// that the program works rather than hangs.
#pragma once

namespace dk {

// Shows the busy cursor from construction to destruction; scopes nest.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// Lifts the busy cursor while the program waits for the user (a message box, a dialog of its
// own) and puts it back afterwards if the handler goes on working.
class BusyCursorPause {
 public:
  BusyCursorPause();
  ~BusyCursorPause();
  BusyCursorPause(const BusyCursorPause&) = delete;
  BusyCursorPause& operator=(const BusyCursorPause&) = delete;
};

// Whether the busy cursor is on the windows now.
bool BusyCursorShown();

}  // namespace dk
