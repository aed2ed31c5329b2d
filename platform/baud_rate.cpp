/*
 * Translates between plain line rates and termios speed constants, both ways, by searching one
 * table. A value without a row gives nullopt; nothing is rounded to a near rate.
 */
#include "platform/baud_rate.h"

#include <array>
#include <utility>

namespace platform {
namespace {

// The size must match the rows: a spare element would be zero-filled, and BaudToSpeed(0) would
// then find it.
constexpr std::array<std::pair<std::uint32_t, speed_t>, 26> kRates = {{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000},
}};

}  // namespace

std::optional<speed_t> BaudToSpeed(std::uint32_t baud) {
  for (const auto& [bps, speed] : kRates)
    if (bps == baud) return speed;
  return std::nullopt;
}

// B0 has no row, so it comes back as nullopt.
std::optional<std::uint32_t> SpeedToBaud(speed_t speed) {
  for (const auto& [bps, s] : kRates)
    if (s == speed) return bps;
  return std::nullopt;
}

}  // namespace platform
