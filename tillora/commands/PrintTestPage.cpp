// The Traditional Chinese test page: built with the clock's local date and time and written in
// one write over a fresh link of the chosen port kind (on USB through the kept link while it is
// open).
#include "platform/clock.h"
#include "tillora/commands/CommandMessages.h"
#include "tillora/commands/Commands.h"
#include "tillora/links/OpenAndWrite.h"
#include "tillora/protocol/TestPage.h"

namespace tillora {

// A link that did not connect or open is told only on request (the window leaves the page simply
// not printed). A page that went out only in part is, as the printer then holds a cut-off page.
Outcome PrintTestPage(const TestPageRequest& request, Report& report, const CommandSide& side) {
  const platform::LocalTime now = side.clock.Now();
  const Bytes page = BuildTestPage(now.year, now.month, now.day, now.hour, now.minute, now.second);
  const PortKind kind = request.port.port.kind;
  if (kind == PortKind::Enet && request.port.addressBlank) {
    if (request.tellNotOpened)
      report.Tell(Said(Severity::Warning, Title("WARNING"), msg::kEnterValidAddressForCommand));
    return Outcome::BadInput;
  }
  std::string reason;
  const LinkResult result = OpenAndWrite(request.port.port, side.keptUsb, KeptUsb::IfOpen,
                                         {.strings = {page}}, side.clock, &reason);
  if (result == LinkResult::WriteFailed) report.Tell(SendFailed(reason));
  if (result == LinkResult::NotOpened && request.tellNotOpened)
    report.Tell(OpenFailed(kind, msg::kCommandConnectFailed, reason));
  return result == LinkResult::Written ? Outcome::Done : Outcome::Failed;
}

}  // namespace tillora
