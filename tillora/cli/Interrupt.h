// What the command line says when SIGINT, SIGTERM or SIGHUP ends it: the command that was running,
// told as interrupted (with --json as its one JSON object: ok false, the signal, the milliseconds
// it ran), once every temporary address is given back and before the process ends by the signal.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <mutex>
#include <string>

#include "tillora/cli/Job.h"
#include "tillora/cli/Result.h"

namespace tillora::cli {

// Taken around every write to the command's output, so that the last words never land inside a
// line being written.
std::mutex& OutputLock();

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
// none. Both take the output lock: hold it around them.
void BeginCommand(const Running& running);
void EndCommand();

// What is said for the running command ended by sig (a Result with the message, the reason naming
// the signal, and exit 128 + sig). Pure but for the clock.
Result InterruptedResult(Verb verb, int sig, std::int64_t elapsedMs);
// "SIGINT", "SIGTERM", "SIGHUP"; "signal N" for another.
std::string SignalName(int sig);

// Says it for whatever command runs now (nothing when none does). Called on the signal thread;
// takes the output lock.
void SayInterrupted(int sig);

}  // namespace tillora::cli
