// The whole command line but the process's signal set-up: options read, input checked, the
// command run, its lines and JSON written. Returns the exit code.
#pragma once

#include <iosfwd>
#include <string>

namespace tillora::cli {

// Called once, in the calling thread before any other thread exists, when a command that may give
// the computer's adapter a temporary address is about to run (a connection test, an IP or ID
// reset, a batch); false, with *why, ends the run as failed before anything is sent.
using BeforeAddressWork = bool (*)(std::string* why);

int CliMain(int argc, const char* const* argv, std::istream& in, std::ostream& out,
            std::ostream& err, BeforeAddressWork beforeAddressWork = nullptr);

}  // namespace tillora::cli
