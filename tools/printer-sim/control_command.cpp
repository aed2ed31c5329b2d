#include "tools/printer-sim/control_command.h"

#include <charconv>

namespace printersim {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::optional<unsigned> Number(std::string_view s, unsigned max) {
  unsigned v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v > max) return std::nullopt;
  return v;
}

}  // namespace

ControlCommand ParseControlCommand(std::string_view line) {
  line = Trim(line);
  std::string_view word = line.substr(0, line.find(' '));
  std::string_view rest = word.size() < line.size() ? Trim(line.substr(word.size())) : "";
  if (word == "status") {
    auto b = ParseHexBytes(rest);
    if (!b || b->size() > 16) return ControlError{"status needs 1 to 16 hex bytes"};
    return SetStatus{*b};
  }
  if (word == "reply-bytes") {
    if (rest == "off") return SetReplyBytes{std::nullopt};
    auto n = Number(rest, 16);
    if (!n) return ControlError{"reply-bytes needs 0 to 16 or off"};
    return SetReplyBytes{*n};
  }
  if (word == "reply-delay") {
    auto n = Number(rest, 600000);
    if (!n) return ControlError{"reply-delay needs 0 to 600000 ms"};
    return SetReplyDelay{*n};
  }
  return ControlError{"unknown command"};
}

}  // namespace printersim
