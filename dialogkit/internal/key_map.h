// Qt key codes as the virtual-key codes that message filters compare against.
#pragma once

namespace dk {

constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_ESCAPE = 27;
constexpr int VK_F4 = 115;

// 0 for keys without a virtual-key code of their own.
int VirtualKeyOf(int qtKey);

}  // namespace dk
