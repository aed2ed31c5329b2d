// The ending signals for a command that never holds a temporary address (everything but the
// IP reset and a batch): nothing is to be given back, so no thread waits for them. A handler on the
// command's own thread writes its words, made before the command began, and ends the process by the
// signal as the give-back thread would.
#pragma once

#include <string>

#include "tillora/cli/Job.h"

namespace tillora::cli {

// Makes the words of verb ended by each signal (with json its object on standard output, else
// its line on standard error: the process's own outputs) and installs the handlers. Call before
// the command begins and before any other thread exists. False, with nothing installed, when the
// words cannot be made ready (the caller then takes the signals another way).
bool TellInterruptedOnSignals(Verb verb, bool json, std::string* why);

}  // namespace tillora::cli
