#include "tillora/cli/Interrupt.h"

#include <signal.h>

#include <optional>
#include <ostream>

#include "platform/clock.h"
#include "tillora/cli/CliMessages.h"

namespace tillora::cli {

namespace {

// Guarded by OutputLock().
std::optional<Running>& Now() {
  static std::optional<Running> running;
  return running;
}
std::uint64_t g_startMs = 0;

}  // namespace

std::mutex& OutputLock() {
  static std::mutex mutex;
  return mutex;
}

void BeginCommand(const Running& running) {
  g_startMs = platform::CurrentClock().MonotonicMs();
  Now() = running;
}

void EndCommand() {
  Now().reset();
}

std::string SignalName(int sig) {
  switch (sig) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "signal " + std::to_string(sig);
  }
}

Result InterruptedResult(Verb verb, int sig, std::int64_t elapsedMs) {
  Result r;
  r.verb = verb;
  r.exit = 128 + sig;
  r.told.push_back(
      {.failure = true, .text = OneLine(Text(msg::kInterrupted)), .reason = SignalName(sig)});
  r.elapsedMs = elapsedMs;
  return r;
}

void SayInterrupted(int sig) {
  std::lock_guard<std::mutex> lock(OutputLock());
  const std::optional<Running>& now = Now();
  if (!now) return;
  const auto elapsed =
      static_cast<std::int64_t>(platform::CurrentClock().MonotonicMs() - g_startMs);
  const Result r = InterruptedResult(now->verb, sig, elapsed);
  if (now->json) {
    nlohmann::json j = ToJson(r);
    j["signal"] = SignalName(sig);
    if (now->batchLine != 0) {
      // The row's own object, as the batch writes one per row, with the interrupted step last.
      nlohmann::json steps = now->batchStepsDone;
      steps.push_back(std::move(j));
      j = {{"line", now->batchLine},
           {"port", now->batchPort},
           {"ok", false},
           {"message", LineOf(r.told.back())},
           {"signal", SignalName(sig)},
           {"steps", std::move(steps)}};
    }
    if (now->out) *now->out << j.dump() << std::endl;
  } else if (now->err) {
    *now->err << LineOf(r.told.back()) << std::endl;
  }
}

}  // namespace tillora::cli
