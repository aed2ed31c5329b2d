/*
 * Supplies the real clock and one that moves only when told to sleep. A process-wide pointer picks
 * which is used.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

void RealClock::Sleep(unsigned ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

LocalTime RealClock::Now() const {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_year counts from 1900 and tm_mon from 0, so 116 and 0 become 2016 and 1.
  return {static_cast<unsigned>(tm.tm_year + 1900), static_cast<unsigned>(tm.tm_mon + 1),
          static_cast<unsigned>(tm.tm_mday),        static_cast<unsigned>(tm.tm_hour),
          static_cast<unsigned>(tm.tm_min),         static_cast<unsigned>(tm.tm_sec)};
}

// Setting the system time does not move this clock; only differences between readings mean
// anything.
std::uint64_t RealClock::MonotonicMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void VirtualClock::Sleep(unsigned ms) {
  sleeps_.push_back(ms);
  elapsed_ += ms;
}

namespace {
RealClock g_realClock;
Clock* g_clock = &g_realClock;
}  // namespace

Clock& CurrentClock() {
  return *g_clock;
}
void SetClock(Clock* clock) {
  g_clock = clock ? clock : &g_realClock;
}

}  // namespace platform
