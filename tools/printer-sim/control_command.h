// Lines of the control channel: "status HEX", "reply-bytes N|off", "reply-delay MS".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tools/printer-sim/hex.h"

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
struct ControlError {
  std::string message;
};

using ControlCommand = std::variant<SetStatus, SetReplyBytes, SetReplyDelay, ControlError>;

ControlCommand ParseControlCommand(std::string_view line);

}  // namespace printersim
