// One read of the printer's six status flags over the status port (4000): ESC v, a wait for the
// printer to answer, the reply decoded. The monitor window polls with a StatusReader; a
// front-end that wants the flags once calls ReadStatus.
#pragma once

#include <cstdint>
#include <optional>

#include "tillora/procedures/Report.h"
#include "tillora/procedures/Requests.h"
#include "tillora/protocol/Status.h"

namespace platform {
class Clock;
}

namespace tillora {

class CNetLink;

inline constexpr std::uint16_t kStatusPort = 4000;
// The monitor's rhythm, for the window and the command line's watch alike: a poll every 10 ms
// after the reply wait, and flags older than a second are no longer the printer's state.
inline constexpr unsigned kStatusPollPeriodMs = 10;
inline constexpr std::uint64_t kStatusLiveForMs = 1000;

class StatusReader {
 public:
  StatusReader(CNetLink& link, platform::Clock& clock) : link_(link), clock_(clock) {}
  // Connects the link to the printer's status port; false with the link's reason kept in it.
  bool Connect(std::uint32_t printer);
  // One query and its reply; nothing when the printer did not answer in full (or hung up).
  std::optional<StatusFlags> Poll();

 private:
  void DiscardLeftoverReply();
  CNetLink& link_;
  platform::Clock& clock_;
};

// Connects, reads once, and fills flags. A printer that cannot be reached is told with the
// monitor window's words and the system's reason; one that connects but does not answer is told
// with the same words, without a reason.
Outcome ReadStatus(const StatusRequest& request, Report& report, platform::Clock& clock,
                   std::optional<StatusFlags>& flags);

}  // namespace tillora
