// SIGTERM and SIGINT arrive as readable events on a descriptor, so the loop ends cleanly.
#pragma once

#include <string>

#include "platform/unique_fd.h"

namespace printersim {

// Blocks SIGTERM and SIGINT for the process, ignores SIGPIPE, and returns a descriptor that
// becomes readable when one of them arrives.
platform::UniqueFd TakeExitSignals(std::string* why);
// The name of the signal waiting on fd ("TERM", "INT").
std::string ReadSignalName(int fd);

}  // namespace printersim
