// Bits per second to the termios speed constant. Only the rates termios names are known.
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>

namespace platform {

std::optional<speed_t> BaudToSpeed(std::uint32_t baud);
std::optional<std::uint32_t> SpeedToBaud(speed_t speed);

}  // namespace platform
