#include "tillora/status/StatusRead.h"

#include <array>

#include "platform/clock.h"
#include "tillora/links/NetLink.h"
#include "tillora/procedures/Tell.h"

namespace tillora {

namespace {

// The printer needs this long to answer ESC v; the link's receive does not wait for it.
constexpr unsigned kReplyWaitMs = 100;
constexpr std::size_t kReplyMax = 5;

}  // namespace

bool StatusReader::Connect(std::uint32_t printer) {
  link_.SetPort(kStatusPort);
  return link_.ConnectAddress(printer);
}

std::optional<StatusFlags> StatusReader::Poll() {
  link_.Send(kStatusQuery.data(), kStatusQuery.size());  // a failed send shows up as no reply
  clock_.Sleep(kReplyWaitMs);
  std::array<std::uint8_t, kReplyMax> reply{};
  std::size_t count = reply.size();
  if (!link_.Receive(reply.data(), &count)) return std::nullopt;
  if (count == reply.size()) DiscardLeftoverReply();
  return DecodeStatusReply(reply.data(), count);
}

// Replies have no framing. When late answers pile up, a full read leaves the rest of them queued,
// and the next poll would decode from the middle of a reply and show flags the printer never
// sent. Dropping what is left starts the next poll on the boundary of a fresh answer.
void StatusReader::DiscardLeftoverReply() {
  constexpr int kMaxReads = 16;  // a printer that never stops talking cannot hold the reader
  std::array<std::uint8_t, 256> scrap{};
  for (int i = 0; i < kMaxReads; ++i) {
    std::size_t n = scrap.size();
    if (!link_.Receive(scrap.data(), &n) || n < scrap.size()) return;
  }
}

Outcome ReadStatus(const StatusRequest& request, Report& report, platform::Clock& clock,
                   std::optional<StatusFlags>& flags) {
  CNetLink link(clock);
  StatusReader reader(link, clock);
  if (!reader.Connect(request.printer)) {
    report.Tell(Said(Severity::Error, Title("Error"), msg::kGetDataFailed, {}, link.LastError()));
    return Outcome::Failed;
  }
  flags = reader.Poll();
  if (flags) return Outcome::Done;
  report.Tell(Said(Severity::Error, Title("Error"), msg::kGetDataFailed, {}, link.LastError()));
  return Outcome::Failed;
}

}  // namespace tillora
