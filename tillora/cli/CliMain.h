// The whole command line but the process's signal set-up: options read, input checked, the
// command run, its lines and JSON written. Returns the exit code.
#pragma once

#include <iosfwd>

namespace tillora::cli {

int CliMain(int argc, const char* const* argv, std::istream& in, std::ostream& out,
            std::ostream& err);

}  // namespace tillora::cli
