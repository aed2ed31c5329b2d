// status --watch: the monitor window's polling without the window. Each change of the flags is
// printed; so is the printer stopping to answer (the window greys its boxes then) and answering
// again.
#include <ostream>

#include "platform/clock.h"
#include "tillora/cli/CliMessages.h"
#include "tillora/cli/Interrupt.h"
#include "tillora/cli/Run.h"
#include "tillora/links/NetLink.h"
#include "tillora/resources/messages.h"
#include "tillora/status/StatusRead.h"

namespace tillora::cli {

// The monitor window's rhythm.
constexpr unsigned kPollPeriodMs = kStatusPollPeriodMs;
constexpr std::uint64_t kLiveForMs = kStatusLiveForMs;

// Returns only when Connect fails; after that the loop has no exit and the process ends by a
// signal. Events in the loop go out through emit and are not added to told, so the Result does not
// grow however long the watch runs.
Result Watch(const Job& job, const RunOptions& options, bool json) {
  platform::Clock& clock = platform::CurrentClock();
  Result result;
  result.verb = Verb::Status;
  CNetLink link;
  StatusReader reader(link, clock);
  const std::uint64_t start = clock.MonotonicMs();
  // Each call writes one flushed line under a guard, after bringing the elapsed time up to date.
  // An empty text stands for the flags, so result.flags must be set before such a call.
  const auto emit = [&](const std::string& text, bool failure) {
    OutputGuard guard;
    result.elapsedMs = static_cast<std::int64_t>(clock.MonotonicMs() - start);
    if (json) {
      nlohmann::json line = ToJson(result);
      line["message"] = text;
      if (options.out) *options.out << line.dump() << std::endl;
    } else if (std::ostream* to = failure ? options.err : options.out) {
      *to << (text.empty() ? FlagsLine(*result.flags) : text) << std::endl;
    }
  };
  if (!reader.Connect(job.printer.value_or(0))) {
    result.exit = kExitFailed;
    result.told.push_back({.failure = true,
                           .text = OneLine(Text(tillora::msg::kGetDataFailed)),
                           .reason = link.LastError()});
    result.elapsedMs = static_cast<std::int64_t>(clock.MonotonicMs() - start);
    OutputGuard guard;
    if (json) {
      if (options.out) *options.out << ToJson(result).dump() << std::endl;
    } else if (options.err) {
      *options.err << LineOf(result.told.back()) << std::endl;
    }
    return result;
  }
  std::uint64_t lastAnswer = clock.MonotonicMs();
  // Starts true so that a printer that connects but never yields flags is reported once, counted
  // from the lastAnswer set above.
  bool answering = true;
  std::optional<StatusFlags> shown;
  for (;;) {  // ended by SIGINT, SIGTERM or SIGHUP
    const std::optional<StatusFlags> flags = reader.Poll();
    const std::uint64_t now = clock.MonotonicMs();
    if (flags) {
      lastAnswer = now;
      if (!answering) {
        answering = true;
        emit(Text(msg::kAnsweringAgain), false);
      }
      // Flags equal to the last ones shown print nothing, even after a silence; the first reading
      // is printed because shown is still empty.
      if (!shown || *shown != *flags) {
        shown = flags;
        result.flags = flags;
        emit("", false);
      }
    } else if (answering && now - lastAnswer >= kLiveForMs) {
      // Cleared so that one silence gives one message, until an answer sets it again; a shorter
      // gap passes unsaid.
      answering = false;
      emit(Text(msg::kStoppedAnswering), true);
    }
    clock.Sleep(kPollPeriodMs);
  }
}

}  // namespace tillora::cli
