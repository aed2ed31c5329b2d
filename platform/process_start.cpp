/*
 * Reads a process's start time from /proc and measures suspended time as the gap between two
 * kernel clocks, both in hundredths of a second, so that a caller can subtract one from the other.
 */
#include "platform/process_start.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace platform {

std::optional<std::uint64_t> ProcessStartHundredths(long pid) {
  if (pid <= 0) return std::nullopt;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!in || !std::getline(in, line)) return std::nullopt;
  // The name in parentheses may hold blanks and parentheses: the fields follow the last ')'.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  // Fields 3 (state) to 22 (starttime): starttime is the 20th after the name.
  for (int i = 3; i <= 22; ++i) {
    if (!(fields >> field)) return std::nullopt;
  }
  std::uint64_t ticks = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    ticks = ticks * 10 + static_cast<unsigned>(c - '0');
  }
  const long perSecond = sysconf(_SC_CLK_TCK);
  if (perSecond <= 0) return std::nullopt;
  // Multiplying before dividing keeps the fraction of a second: 730 ticks at 250 per second give
  // 292, not 200.
  return ticks * 100 / static_cast<std::uint64_t>(perSecond);
}

std::uint64_t SuspendedHundredths() {
  timespec boot{}, mono{};
  if (clock_gettime(CLOCK_BOOTTIME, &boot) != 0 || clock_gettime(CLOCK_MONOTONIC, &mono) != 0) {
    return 0;
  }
  const auto hundredths = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 100 + t.tv_nsec / 10000000;
  };
  // The boot clock is read first and both values are cut to hundredths, so without any suspend the
  // difference can come out as -1; that counts as 0.
  const std::int64_t d = hundredths(boot) - hundredths(mono);
  return d > 0 ? static_cast<std::uint64_t>(d) : 0;
}

}  // namespace platform
