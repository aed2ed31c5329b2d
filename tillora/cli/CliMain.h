// The whole command line but the process's signal set-up: options read, input checked, the
// command run, its lines and JSON written. Returns the exit code.
#pragma once

#include <iosfwd>
#include <string>

namespace tillora::cli {

// Called once, in the calling thread before any other thread exists, when a checked command is
// about to run (help and bad input never reach it); false, with *why, ends the run as failed
// before anything is sent.
using BeforeWork = bool (*)(std::string* why);

int CliMain(int argc, const char* const* argv, std::istream& in, std::ostream& out,
            std::ostream& err, BeforeWork beforeWork = nullptr);

}  // namespace tillora::cli
