// The window program's one link: opened by the Connection button and held until the user
// disconnects or leaves, for the life of the process. Touched only on the window's thread.
#pragma once

#include "quellin/links/LinkState.h"

namespace quellin {

LinkState& ProgramLink();

// The link's two parts under the names the window's tests read them by; the program itself goes
// through ProgramLink().
inline CLinkHandle& g_hLink = ProgramLink().handle;
inline bool& g_bConnected = ProgramLink().connected;

}  // namespace quellin
