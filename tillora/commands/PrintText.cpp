// The text print: the content (or its hexadecimal bytes) printed as often as the repeat count
// says, over the chosen port.
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "tillora/commands/CommandMessages.h"
#include "tillora/commands/Commands.h"
#include "tillora/links/OpenAndWrite.h"
#include "tillora/protocol/TextPrint.h"

namespace tillora {

namespace {

// A pause after every job lets the printer take it before the next one arrives; the longer one
// at the end lets it finish before the port is released (or the front-end goes on).
constexpr unsigned kAfterJobMs = 10;
constexpr unsigned kAfterPrintMs = 100;

// How many jobs go out. A count outside the range sends none: the window then holds the rejected
// number (a huge one kept at the largest 32-bit value), and that many jobs would hold it for
// months.
std::int32_t JobsToSend(std::int32_t repeat) {
  return repeat >= kRepeatMin && repeat <= kRepeatMax ? repeat : 0;
}

}  // namespace

// A job that does not go out whole (the printer hung up, or took nothing for the link's deadline)
// ends the print: the next repeat would otherwise follow a cut-off job. Never a SIGPIPE. On USB
// the kept link stays open between prints; a failed write closes it, so the next print opens it
// afresh.
Outcome PrintText(const TextPrintRequest& request, Report& report, const CommandSide& side) {
  const PortKind kind = request.port.port.kind;
  const Bytes text = platform::ToGbk(request.content);
  const Bytes job = BuildTextPrintCommand(request.hex ? ParseHexText(text) : text);
  if (kind == PortKind::Enet && request.port.port.address == 0) {
    report.Tell(Said(Severity::Warning, Title("WARNING"), msg::kEnterValidAddress));
    return Outcome::BadInput;
  }
  WriteSteps steps{
      .strings = {job}, .times = JobsToSend(request.repeat), .afterEachMs = kAfterJobMs};
  // On the network the content is checked once the connection is made, and a blank one ends the
  // print there; off the network a blank content still sends the bare job.
  steps.whenOpen = [&] {
    report.LinkOpened();
    if (kind != PortKind::Enet || !request.content.empty()) return true;
    report.Tell(Said(Severity::Warning, msg::kPromptCaption, msg::kEnterContent));
    return false;
  };
  std::string reason;
  steps.beforeClose = [&](LinkResult result) {
    if (result == LinkResult::NotOpened)
      report.Tell(OpenFailed(kind, msg::kPrintConnectFailed, reason));
    if (result == LinkResult::WriteFailed) report.Tell(SendFailed(reason));
    // Off the network the printer is given its time before the port is released.
    if (result == LinkResult::Written && kind != PortKind::Enet) side.clock.Sleep(kAfterPrintMs);
  };
  const LinkResult result =
      OpenAndWrite(request.port.port, side.keptUsb, KeptUsb::Always, steps, side.clock, &reason);
  if (result == LinkResult::Written && kind == PortKind::Enet) side.clock.Sleep(kAfterPrintMs);
  if (result == LinkResult::Written) return Outcome::Done;
  return result == LinkResult::Stopped ? Outcome::BadInput : Outcome::Failed;
}

}  // namespace tillora
