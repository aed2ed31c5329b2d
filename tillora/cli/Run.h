// A checked command run through the procedures both windows use, with what it told kept for the
// exit code and the JSON object.
#pragma once

#include <iosfwd>

#include "tillora/cli/Job.h"
#include "tillora/cli/Result.h"

namespace tillora::cli {

struct RunOptions {
  // Each message as it is told: successes on out, failures on err. Off for --json, where the
  // object at the end says it all.
  bool printAsTold = true;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
};

Result Run(const Job& job, const RunOptions& options);

// Whether the command may add a temporary address to the computer's adapter (to reach a printer
// outside its subnet), which an ending signal must give back.
bool MayHoldTemporaryAddress(Verb verb);

// How a status --watch goes on: every change of the flags, and when the printer stops and starts
// answering. Runs until the process is ended by a signal (or the printer cannot be reached at all).
Result Watch(const Job& job, const RunOptions& options, bool json);

}  // namespace tillora::cli
