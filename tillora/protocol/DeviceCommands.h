// Fixed device commands and the drawer/buzzer mode command.
#pragma once

#include "tillora/protocol/Bytes.h"

namespace tillora {

// ESC @, then GS V 66 0: feeds to the cutting position by itself and makes a partial cut.
inline const Bytes kCutCommand{0x1B, 0x40, 0x1D, 0x56, 0x42, 0x00};

// ESC @, then ESC p 0 50 200: pin 2, 100 ms on, 400 ms off.
inline const Bytes kDrawerKickCommand{0x1B, 0x40, 0x1B, 0x70, 0x00, 0x32, 0xC8};

// ESC US U m: m is 01 for mode 0 (default), 02 for mode 1 (ring when out of paper) and 03 for any
// other value (ring on printing and when out of paper). No ESC @ before it.
Bytes BuildDrawerModeCommand(int mode);

}  // namespace tillora
