// Lines of the control channel: "status HEX", "reply-bytes N|off", "reply-delay MS", and the
// printer's own state: "cover open|closed", "paper ok|near-end|end", "drawer high|low",
// "error none|cutter|unrecoverable|auto-recoverable".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tools/printer-sim/hex.h"
#include "tools/printer-sim/status_responder.h"

namespace printersim {

struct SetStatus {
  Bytes status;
};
struct SetReplyBytes {
  std::optional<std::size_t> bytes;  // none: the whole status
};
struct SetReplyDelay {
  unsigned ms;
};
// One part of the printer's state; the others stay as they are.
struct SetState {
  std::optional<bool> cover_open;
  std::optional<PaperLevel> paper;
  std::optional<bool> drawer_high;
  std::optional<PrinterError> error;
};
struct ControlError {
  std::string message;
};

using ControlCommand =
    std::variant<SetStatus, SetReplyBytes, SetReplyDelay, SetState, ControlError>;

ControlCommand ParseControlCommand(std::string_view line);

}  // namespace printersim
