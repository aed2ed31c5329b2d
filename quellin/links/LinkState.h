// The state of the one link: the port or device that is open, and whether its owner shows it
// connected. One object per front-end (the window keeps one for the life of the process, a
// command line one per command); the procedures (quellin/procedures) take it by reference.
// Touched by one thread only.
#pragma once

#include "platform/serial.h"  // the port calls, for the code that works beside the state
#include "quellin/links/LinkHandle.h"

namespace quellin {

struct LinkState {
  // Zero when none; the invalid-handle value after a USB printer node that could not be opened.
  CLinkHandle handle;
  // Set once a connect has gone through (an invalid USB handle included), cleared at the start of
  // a disconnect: a command's write failure is told only while it is set, since a reopen that
  // failed has already said why.
  bool connected = false;
};

}  // namespace quellin
