// Waiting for something to happen in a test: poll a condition with a bound instead of sleeping a
// fixed time, so a fast machine does not wait and a loaded one does not fail.
#pragma once

#include <chrono>
#include <thread>

namespace testwait {

// Checks pred every `every` until it holds or timeout has passed; whether it held (checked once
// more at the end, so a condition that became true during the last pause counts).
template <typename Pred>
bool WaitUntil(Pred&& pred, std::chrono::milliseconds timeout,
               std::chrono::milliseconds every = std::chrono::milliseconds(5)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= end) return pred();
    std::this_thread::sleep_for(every);
  }
  return true;
}

}  // namespace testwait
