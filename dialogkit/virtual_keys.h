// The virtual-key codes that a window's message filter (PreTranslateMessage) compares against.
#pragma once

namespace dk {

constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_ESCAPE = 27;
constexpr int VK_F4 = 115;

}  // namespace dk
