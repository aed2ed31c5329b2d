/*
 * Opens its own X connection, moves the pointer, and polls the displayed cursor until it equals a
 * wanted image or time runs out.
 */
#include "tests/netconfig_handlers/x_cursor_reader.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <thread>

#include "tests/support/wait.h"

namespace {
Display* D(void* p) {
  return static_cast<Display*>(p);
}
}  // namespace

XCursorReader::XCursorReader() : dpy_(XOpenDisplay(nullptr)) {
  int event = 0, error = 0;
  ok_ = dpy_ && XFixesQueryExtension(D(dpy_), &event, &error);
}

XCursorReader::~XCursorReader() {
  if (dpy_) XCloseDisplay(D(dpy_));
}

void XCursorReader::MovePointerTo(int x, int y) {
  XWarpPointer(D(dpy_), None, DefaultRootWindow(D(dpy_)), 0, 0, 0, 0, x, y);
  // XWarpPointer only queues a request; XSync sends it and waits until the server has processed
  // it.
  XSync(D(dpy_), False);
}

CursorImage XCursorReader::Cursor() {
  CursorImage out;
  XFixesCursorImage* image = XFixesGetCursorImage(D(dpy_));
  // No image yields an empty CursorImage.
  if (!image) return out;
  out.width = image->width;
  out.height = image->height;
  out.xhot = image->xhot;
  out.yhot = image->yhot;
  // Copied before XFree releases the pixels.
  out.pixels.assign(image->pixels, image->pixels + image->width * image->height);
  XFree(image);
  return out;
}

bool XCursorReader::WaitForCursor(const CursorImage& want) {
  return testwait::WaitUntil([&] { return Cursor() == want; }, std::chrono::seconds(3),
                             std::chrono::milliseconds(10));
}
