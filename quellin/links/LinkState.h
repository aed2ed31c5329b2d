// The program-wide state of the one link: a single port or device, opened by the Connection
// button and held until the user disconnects or leaves. Touched only on the window's thread.
#pragma once

#include <optional>

#include "platform/serial.h"
#include "quellin/links/LinkHandle.h"

namespace quellin {

// The open port or device; zero when none, the invalid-handle value after a failed USB open.
extern CLinkHandle g_hLink;
// True while the window shows a connected state.
extern bool g_bConnected;
// The line settings the program gives a serial port; the rest stays as the port had it.
extern platform::SerialLine g_dcb;
// The time-outs given to the link at every connect.
extern CommTimeouts g_timeouts;

// The title's font: the dialog font at this character height (pixels) and weight, made once by
// the first window and kept for the life of the process.
struct FontDescription {
  int height = 0;
  int weight = 0;
};
extern std::optional<FontDescription> g_titleFont;

}  // namespace quellin
