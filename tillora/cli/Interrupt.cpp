/*
 * Keeps a record of the command in progress and reports it as interrupted when a signal ends the
 * run. BeginCommand and EndCommand set and clear the record, and SayInterrupted turns it into a
 * JSON object or a plain line. OutputGuard serialises output and, when a signal was put off
 * through RaiseAfterWriting, raises it once the writing is over.
 */
#include "tillora/cli/Interrupt.h"

#include <signal.h>

#include <atomic>
#include <optional>
#include <ostream>

#include "platform/clock.h"
#include "tillora/cli/CliMessages.h"

namespace tillora::cli {

namespace {

// Guarded by an OutputGuard.
std::optional<Running>& Now() {
  static std::optional<Running> running;
  return running;
}
// The same two facts for a signal handler, which may read no std::optional of strings.
std::atomic<bool> g_running{false};
std::atomic<std::uint64_t> g_startMs{0};

std::mutex& OutputMutex() {
  static std::mutex mutex;
  return mutex;
}
std::atomic<int> g_writing{0};
std::atomic<int> g_raiseAfter{0};

}  // namespace

OutputGuard::OutputGuard() : lock_(OutputMutex()) {
  ++g_writing;
}

// Unlocks before raising, so that whatever the signal sets off can take the output mutex. The
// exchange clears the slot, so a signal put off is raised once.
OutputGuard::~OutputGuard() {
  const bool last = --g_writing == 0;
  lock_.unlock();
  if (const int sig = last ? g_raiseAfter.exchange(0) : 0) raise(sig);
}

bool Writing() {
  return g_writing > 0;
}

// There is one slot: a later signal replaces an earlier one still waiting.
void RaiseAfterWriting(int sig) {
  g_raiseAfter = sig;
}

// Takes no lock itself, so the caller must hold an OutputGuard. g_running is set last: a handler
// that sees true finds the start time in place.
void BeginCommand(const Running& running) {
  g_startMs = platform::CurrentClock().MonotonicMs();
  Now() = running;
  g_running = true;
}

void EndCommand() {
  g_running = false;
  Now().reset();
}

bool CommandRunningSince(std::uint64_t* startMs) {
  *startMs = g_startMs;
  return g_running;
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
  // The shell's convention for death by signal: SIGINT (2) gives 130, SIGTERM (15) gives 143.
  r.exit = 128 + sig;
  r.told.push_back(
      {.failure = true, .text = OneLine(Text(msg::kInterrupted)), .reason = SignalName(sig)});
  r.elapsedMs = elapsedMs;
  return r;
}

nlohmann::json InterruptedJson(Verb verb, int sig, std::int64_t elapsedMs) {
  nlohmann::json j = ToJson(InterruptedResult(verb, sig, elapsedMs));
  j["signal"] = SignalName(sig);
  return j;
}

// Takes the guard itself; a caller already holding one would deadlock, as the mutex is not
// recursive. Writes nothing when no command is running.
void SayInterrupted(int sig) {
  OutputGuard guard;
  const std::optional<Running>& now = Now();
  if (!now) return;
  const auto elapsed =
      static_cast<std::int64_t>(platform::CurrentClock().MonotonicMs() - g_startMs);
  const Result r = InterruptedResult(now->verb, sig, elapsed);
  if (now->json) {
    nlohmann::json j = InterruptedJson(now->verb, sig, elapsed);
    if (now->batchLine != 0) {
      // The row's own object, as the batch writes one per row, with the interrupted step last.
      nlohmann::json steps = now->batchStepsDone;
      steps.push_back(std::move(j));
      // j was moved into steps above, and is now given a new value as the row around them.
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
