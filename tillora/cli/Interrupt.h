// What the command line says when SIGINT, SIGTERM or SIGHUP ends it: the command that was running,
// told as interrupted (with --json as its one JSON object: ok false, the signal, the milliseconds
// it ran), once every temporary address is given back and before the process ends by the signal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <string>

#include "tillora/cli/Job.h"
#include "tillora/cli/Result.h"

namespace tillora::cli {

// Held around every write to the command's output, so that the last words never land inside a
// line being written: a signal thread waits for its lock; a handler on this very thread, which
// cannot wait, has the signal taken again when the guard is let go. Every write under it ends
// with a flush, so that nothing of it is left in a buffer when the last words are written.
class OutputGuard {
 public:
  OutputGuard();
  ~OutputGuard();
  OutputGuard(const OutputGuard&) = delete;
  OutputGuard& operator=(const OutputGuard&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;
};

// For a signal handler on the writing thread: whether an OutputGuard is held now, and the signal
// to raise again once the last one is let go. Both safe in a signal handler.
bool Writing();
void RaiseAfterWriting(int sig);

// The command now running. A batch names the row as well (line and port), and its JSON object
// takes the row's form.
struct Running {
  Verb verb = Verb::Cut;
  bool json = false;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  std::size_t batchLine = 0;  // 0: no batch
  std::string batchPort;
  nlohmann::json batchStepsDone = nlohmann::json::array();  // the row's steps before this one
};

// Marks the command as running from now (its elapsed time counts from here); EndCommand marks
// none. Hold an OutputGuard around them.
void BeginCommand(const Running& running);
void EndCommand();

// Whether a command runs, and the clock's milliseconds when it began. Safe in a signal handler.
bool CommandRunningSince(std::uint64_t* startMs);

// What is said for the running command ended by sig (a Result with the message, the reason naming
// the signal, and exit 128 + sig). Pure but for the clock.
Result InterruptedResult(Verb verb, int sig, std::int64_t elapsedMs);
// "SIGINT", "SIGTERM", "SIGHUP"; "signal N" for another.
std::string SignalName(int sig);
// The JSON object of a single command ended by sig: its result's object and the signal.
nlohmann::json InterruptedJson(Verb verb, int sig, std::int64_t elapsedMs);

// Says it for whatever command runs now (nothing when none does). Called on the signal thread;
// holds an OutputGuard.
void SayInterrupted(int sig);

}  // namespace tillora::cli
