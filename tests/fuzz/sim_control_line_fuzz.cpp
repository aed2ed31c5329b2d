// The virtual printer's control lines: any line gives a command within its limits or an error
// with a message; status bytes and numbers written as a line read back unchanged; hexadecimal
// text reads to bytes that write back as the same digits.
#include <string>
#include <variant>

#include "tests/fuzz/fuzz_support.h"
#include "tools/printer-sim/control_command.h"

using namespace printersim;

namespace {

std::string UpperDigits(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    out += (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line = fuzz::AsText({data, size});
  const ControlCommand cmd = ParseControlCommand(line);
  if (const auto* s = std::get_if<SetStatus>(&cmd)) {
    FUZZ_CHECK(!s->status.empty() && s->status.size() <= 16);
    FUZZ_CHECK(line.find("status") != std::string_view::npos);
  } else if (const auto* r = std::get_if<SetReplyBytes>(&cmd)) {
    FUZZ_CHECK(!r->bytes || *r->bytes <= 16);
  } else if (const auto* d = std::get_if<SetReplyDelay>(&cmd)) {
    FUZZ_CHECK(d->ms <= 600000);
  } else if (const auto* st = std::get_if<SetState>(&cmd)) {
    // One word sets exactly one part of the state.
    FUZZ_CHECK(st->cover_open.has_value() + st->paper.has_value() + st->drawer_high.has_value() +
                   st->error.has_value() ==
               1);
  } else {
    FUZZ_CHECK(!std::get<ControlError>(cmd).message.empty());
  }

  // Hexadecimal text both ways.
  if (const auto bytes = ParseHexBytes(line)) {
    FUZZ_CHECK(!bytes->empty() && bytes->size() <= size / 2);
    FUZZ_CHECK(ToHex(*bytes) == UpperDigits(line));
  }

  // Lines written from values read back as those values.
  fuzz::Reader in(data, size);
  const auto status = in.Take(1 + in.Count(15));
  if (!status.empty()) {
    const Bytes b(status.begin(), status.end());
    FUZZ_CHECK(ToHex(b).size() == 2 * b.size());
    FUZZ_CHECK(ParseHexBytes(ToHex(b)) == b);
    const auto parsed = ParseControlCommand(" status " + ToHex(b) + " \r");
    FUZZ_CHECK(std::holds_alternative<SetStatus>(parsed) &&
               std::get<SetStatus>(parsed).status == b);
  }
  const unsigned ms = in.U32() % 600001;
  const auto delay = ParseControlCommand("reply-delay " + std::to_string(ms));
  FUZZ_CHECK(std::holds_alternative<SetReplyDelay>(delay) &&
             std::get<SetReplyDelay>(delay).ms == ms);
  const unsigned n = in.Byte() % 17;
  const auto replyBytes = ParseControlCommand("reply-bytes " + std::to_string(n));
  FUZZ_CHECK(std::holds_alternative<SetReplyBytes>(replyBytes) &&
             std::get<SetReplyBytes>(replyBytes).bytes == n);
  return 0;
}
