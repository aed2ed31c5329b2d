// What one command came to, for the exit code, the lines on the terminal and the JSON object.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tillora/cli/Job.h"
#include "tillora/protocol/Status.h"

namespace tillora::cli {

// The exit codes: the shell sees 128 + the signal's number (130, 143) for a command that was
// interrupted, once the temporary addresses are given back.
enum ExitCode : int {
  kExitDone = 0,
  kExitFailed = 1,    // the printer, the port or the network failed
  kExitBadInput = 2,  // nothing was sent
  kExitNoRight = 3,   // the network right is missing; nothing was changed
};

// One thing that was told: the text on one line, and the system's reason where there is one.
struct Told {
  bool failure = false;
  std::string text;
  std::string reason;
};

struct Result {
  Verb verb = Verb::Cut;
  int exit = kExitDone;
  std::vector<Told> told;
  std::optional<std::uint32_t> address;  // where the printer answers after an IP reset
  std::optional<StatusFlags> flags;
  nlohmann::json data;  // host, ports: what the command lists
  std::int64_t elapsedMs = 0;
};

// The catalogue's texts span lines for a box; on a terminal and in a log they are one line.
std::string OneLine(const std::string& text);

// The line a person reads: "text: reason" (the reason only where there is one).
std::string LineOf(const Told& told);

nlohmann::json FlagsJson(const StatusFlags& flags);
// The six flags under the monitor window's names, a set flag marked "+", a clear one "-".
std::string FlagsLine(const StatusFlags& flags);
// One object: command, ok, exit, message (the last thing told), reason, messages, and where
// they apply address, flags, the listing and elapsed_ms.
nlohmann::json ToJson(const Result& result);

}  // namespace tillora::cli
