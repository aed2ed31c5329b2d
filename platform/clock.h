// Sleeps and the local clock go through one interface: real by default, virtual in tests.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct LocalTime {
  unsigned year, month, day, hour, minute, second;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void Sleep(unsigned ms) = 0;
  virtual LocalTime Now() const = 0;
  // Milliseconds on a monotonic scale (real: since an arbitrary start; virtual: slept so far).
  virtual std::uint64_t MonotonicMs() const = 0;
};

class RealClock : public Clock {
 public:
  void Sleep(unsigned ms) override;
  LocalTime Now() const override;
  std::uint64_t MonotonicMs() const override;
};

// Records every sleep and advances its own time instead of waiting.
class VirtualClock : public Clock {
 public:
  void Sleep(unsigned ms) override;
  LocalTime Now() const override { return now_; }
  std::uint64_t MonotonicMs() const override { return elapsed_; }
  void SetNow(const LocalTime& t) { now_ = t; }
  const std::vector<unsigned>& sleeps() const { return sleeps_; }
  void ClearSleeps() { sleeps_.clear(); }

 private:
  LocalTime now_{2016, 1, 5, 8, 7, 6};
  std::uint64_t elapsed_ = 0;
  std::vector<unsigned> sleeps_;
};

// The clock in force for the whole process (RealClock by default).
Clock& CurrentClock();
// Replaces it (nullptr restores the real one). The caller keeps ownership.
void SetClock(Clock* clock);

}  // namespace platform
