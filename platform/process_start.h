// When a process started, to tell the process that holds a pid now from one that held it
// earlier. Times are in hundredths of a second since boot, the unit in which the kernel also
// reports when an address was added.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The start of the process with this pid; nullopt when there is none (or it cannot be read).
std::optional<std::uint64_t> ProcessStartHundredths(long pid);
// How long the computer has been suspended since boot: process start times count that time,
// the kernel's address timestamps do not.
std::uint64_t SuspendedHundredths();

}  // namespace platform
