/*
 * Turns one line of the control channel into a ControlCommand value and applies nothing itself.
 * The first word picks a branch, which checks the trimmed rest of the line; a bad argument or an
 * unknown word comes back as a ControlError.
 */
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
  // from_chars stops at the first non-digit, so "16x" leaves end short of the text's end and is
  // refused, as are a minus sign and a value too large for unsigned.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v > max) return std::nullopt;
  return v;
}

// The member pointer picks the one optional to fill; the others stay empty, which means unchanged.
template <typename T>
SetState State(std::optional<T> SetState::*field, T value) {
  SetState s;
  s.*field = value;
  return s;
}

}  // namespace

ControlCommand ParseControlCommand(std::string_view line) {
  line = Trim(line);
  // Without a space, find gives npos: the whole line is the word and rest is empty.
  std::string_view word = line.substr(0, line.find(' '));
  std::string_view rest = word.size() < line.size() ? Trim(line.substr(word.size())) : "";
  if (word == "status") {
    auto b = ParseHexBytes(rest);
    if (!b || b->size() > 16) return ControlError{"status needs 1 to 16 hex bytes"};
    return SetStatus{*b};
  }
  if (word == "reply-bytes") {
    // Tested before Number, which would refuse the word; 0 is a real count, not the same as off.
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
  if (word == "cover") {
    if (rest == "open") return State(&SetState::cover_open, true);
    if (rest == "closed") return State(&SetState::cover_open, false);
    return ControlError{"cover needs open or closed"};
  }
  if (word == "paper") {
    for (PaperLevel p : {PaperLevel::kOk, PaperLevel::kNearEnd, PaperLevel::kEnd}) {
      // The accepted words come from PaperLevelName, but the error text below spells them out
      // separately.
      if (rest == PaperLevelName(p)) return State(&SetState::paper, p);
    }
    return ControlError{"paper needs ok, near-end or end"};
  }
  if (word == "drawer") {
    if (rest == "high") return State(&SetState::drawer_high, true);
    if (rest == "low") return State(&SetState::drawer_high, false);
    return ControlError{"drawer needs high or low"};
  }
  if (word == "error") {
    for (PrinterError e : {PrinterError::kNone, PrinterError::kCutter, PrinterError::kUnrecoverable,
                           PrinterError::kAutoRecoverable}) {
      if (rest == PrinterErrorName(e)) return State(&SetState::error, e);
    }
    return ControlError{"error needs none, cutter, unrecoverable or auto-recoverable"};
  }
  return ControlError{"unknown command"};
}

}  // namespace printersim
