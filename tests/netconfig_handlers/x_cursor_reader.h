// The pointer's cursor as the X server shows it, read through XFixes on a connection of the
// test's own (as any other client would read it). Kept apart from Qt: Xlib's macros clash with it.
#pragma once

#include <vector>

struct CursorImage {
  int width = 0, height = 0, xhot = 0, yhot = 0;
  std::vector<unsigned long> pixels;
  bool operator==(const CursorImage&) const = default;
};

class XCursorReader {
 public:
  XCursorReader();  // opens $DISPLAY
  ~XCursorReader();
  XCursorReader(const XCursorReader&) = delete;
  XCursorReader& operator=(const XCursorReader&) = delete;
  bool ok() const { return ok_; }

  void MovePointerTo(int x, int y);  // root coordinates
  CursorImage Cursor();
  // The server takes the program's change on the program's own connection: true once the
  // cursor is `want`, false when it is not within 3 seconds.
  bool WaitForCursor(const CursorImage& want);

 private:
  void* dpy_;  // Display*
  bool ok_ = false;
};
