// The whole command line but the process's signal set-up: options read, input checked, the
// command run, its lines and JSON written. Returns the exit code.
#pragma once

#include <iosfwd>
#include <string>

#include "tillora/cli/Job.h"

namespace tillora::cli {

// What is about to run, for the choice of how the ending signals are taken.
struct WorkAhead {
  // An IP reset or a batch: a temporary address may be held, which a signal must give back.
  bool mayHoldAddresses = true;
  Verb verb = Verb::Cut;  // the single command (not for a batch)
  bool json = false;
};

// Called once, in the calling thread before any other thread exists, when a checked command is
// about to run (help and bad input never reach it); false, with *why, ends the run as failed
// before anything is sent.
using BeforeWork = bool (*)(const WorkAhead& work, std::string* why);

int CliMain(int argc, const char* const* argv, std::istream& in, std::ostream& out,
            std::ostream& err, BeforeWork beforeWork = nullptr);

}  // namespace tillora::cli
