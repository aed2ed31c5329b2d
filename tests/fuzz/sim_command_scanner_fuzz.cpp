// The virtual printer's stream scanners: the same commands, status queries and confirmation texts
// and status requests however the stream is cut into reads; every command found is a complete,
// well-formed command that stands in the stream, after the previous one; nothing found adds up to
// more than was received.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tools/printer-sim/config_scanner.h"
#include "tools/printer-sim/status_responder.h"
#include "tools/printer-sim/stream_watch.h"

using namespace printersim;

namespace {

constexpr std::string_view kGuard = "TQ-NETCFG-GUARD1";

struct Found {
  std::vector<ConfigCommand> commands;
  std::size_t queries = 0;
  std::vector<Bytes> confirmations;
  std::optional<Bytes> partial;
  std::vector<StatusRequest> requests;
};

Found Scan(std::span<const std::uint8_t> stream, const std::vector<std::size_t>& cuts) {
  ConfigScanner scanner{std::string(kGuard)};
  StatusQueryScanner queries;
  ConfirmWatch confirm;
  StatusRequestScanner requests;
  Found f;
  std::size_t pos = 0;
  for (std::size_t i = 0; pos < stream.size(); ++i) {
    const std::size_t n = std::min(i < cuts.size() ? cuts[i] : stream.size(), stream.size() - pos);
    const auto read = stream.subspan(pos, n);
    pos += n;
    for (auto& c : scanner.Feed(read)) f.commands.push_back(std::move(c));
    f.queries += queries.Feed(read);
    for (auto& t : confirm.Feed(read)) f.confirmations.push_back(std::move(t));
    for (auto& r : requests.Feed(read)) f.requests.push_back(std::move(r));
  }
  f.partial = confirm.TakePartial();
  return f;
}

bool SameCommand(const ConfigCommand& a, const ConfigCommand& b) {
  return a.form == b.form && a.value == b.value && a.guard_ok == b.guard_ok &&
         a.fixed_ok == b.fixed_ok && a.raw == b.raw;
}

// The fixed bytes of each form and where its four value bytes start.
struct Form {
  ConfigForm form;
  Bytes head;
  std::size_t length;
  std::size_t valueAt;
};
const Form kForms[] = {
    {ConfigForm::kPreamble, {0x1F, 0x1B, 0x1F, 0x03, 0x04, 0x05, 0x06, 0x10}, 24, 0},
    {ConfigForm::kLongAddress, {0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x50}, 11, 7},
    {ConfigForm::kLongId, {0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x44}, 13, 9},
    {ConfigForm::kShortAddress, {0x1B, 0x1F, 0x22}, 7, 3},
    {ConfigForm::kShortId, {0x1B, 0x1F, 0x33}, 7, 3},
};

void CheckCommand(const ConfigCommand& c) {
  const Form* form = nullptr;
  for (const auto& f : kForms)
    if (f.form == c.form) form = &f;
  FUZZ_CHECK(form != nullptr);
  FUZZ_CHECK(c.raw.size() == form->length);
  FUZZ_CHECK(std::equal(form->head.begin(), form->head.end(), c.raw.begin()));
  if (c.form == ConfigForm::kPreamble) {
    FUZZ_CHECK(c.guard_ok == std::equal(kGuard.begin(), kGuard.end(), c.raw.begin() + 8,
                                        [](char g, std::uint8_t b) {
                                          return static_cast<std::uint8_t>(g) == b;
                                        }));
    return;
  }
  FUZZ_CHECK(std::equal(c.value.begin(), c.value.end(), c.raw.begin() + form->valueAt));
  if (c.form == ConfigForm::kLongId)
    FUZZ_CHECK(c.fixed_ok == (c.raw[7] == 0x00 && c.raw[8] == 0xCA));
  else
    FUZZ_CHECK(c.fixed_ok);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // First byte: how many cut lengths follow; then the cuts; the rest is the stream.
  fuzz::Reader in(data, size);
  std::vector<std::size_t> cuts(in.Count(15));
  for (auto& c : cuts) c = in.Byte() % 32 + 1;
  const auto stream = in.Rest();

  const Found whole = Scan(stream, {});
  const Found cut = Scan(stream, cuts);
  const Found bytewise = Scan(stream, std::vector<std::size_t>(stream.size(), 1));
  for (const Found* f : {&cut, &bytewise}) {
    FUZZ_CHECK(f->commands.size() == whole.commands.size());
    for (std::size_t i = 0; i < whole.commands.size(); ++i)
      FUZZ_CHECK(SameCommand(f->commands[i], whole.commands[i]));
    FUZZ_CHECK(f->queries == whole.queries);
    FUZZ_CHECK(f->confirmations == whole.confirmations);
    FUZZ_CHECK(f->partial == whole.partial);
    FUZZ_CHECK(f->requests.size() == whole.requests.size());
    for (std::size_t i = 0; i < whole.requests.size(); ++i)
      FUZZ_CHECK(f->requests[i].kind == whole.requests[i].kind &&
                 f->requests[i].bytes == whole.requests[i].bytes);
  }
  // Each request stands in the stream whole, after the one before it of its family (DLE or GS).
  std::size_t after[2] = {0, 0};
  for (const auto& r : whole.requests) {
    FUZZ_CHECK(r.bytes.size() >= 3 && (r.bytes[0] == 0x10 || r.bytes[0] == 0x1D));
    FUZZ_CHECK(r.n == r.bytes[2]);
    std::size_t& from = after[r.bytes[0] == 0x1D];
    const auto at = std::search(stream.begin() + static_cast<std::ptrdiff_t>(from), stream.end(),
                                r.bytes.begin(), r.bytes.end());
    FUZZ_CHECK(at != stream.end());
    from = static_cast<std::size_t>(at - stream.begin()) + r.bytes.size();
  }

  // Each command stands in the stream whole, after the one before it.
  std::size_t from = 0;
  for (const auto& c : whole.commands) {
    CheckCommand(c);
    const auto at = std::search(stream.begin() + static_cast<std::ptrdiff_t>(from), stream.end(),
                                c.raw.begin(), c.raw.end());
    FUZZ_CHECK(at != stream.end());
    from = static_cast<std::size_t>(at - stream.begin()) + c.raw.size();
  }
  FUZZ_CHECK(whole.queries <= stream.size() / 2);
  FUZZ_CHECK(whole.confirmations.size() * 20 <= stream.size());
  for (const auto& t : whole.confirmations) FUZZ_CHECK(t.size() == 20);
  if (whole.partial) FUZZ_CHECK(whole.partial->size() >= 10 && whole.partial->size() < 20);
  return 0;
}
