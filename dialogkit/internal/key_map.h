// Qt key codes as the virtual-key codes that message filters compare against.
#pragma once

#include "dialogkit/virtual_keys.h"

namespace dk {

// 0 for keys without a virtual-key code of their own.
int VirtualKeyOf(int qtKey);

}  // namespace dk
