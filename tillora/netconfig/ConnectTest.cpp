// The connection test: a connection to port 9100 is the whole test.
#include "tillora/hostnet/ConfigHost.h"
#include "tillora/links/ConfigLink.h"
#include "tillora/netconfig/Procedures.h"
#include "tillora/procedures/Tell.h"

namespace tillora {

Outcome TestConnection(const ConnectTestRequest& request, Report& report, ConfigHost& host,
                       ConfigLink& link) {
  // A partly filled address passes: its blank fields read 0.
  if (request.printerBlank) {
    report.Tell(Said(Severity::Warning, Title("WARNING"), msg::kEnterValidAddress));
    return Outcome::BadInput;
  }
  // The connection must resolve the printer's hardware address afresh: a printer that was
  // replaced or re-addressed would otherwise be sought at a stale one. A flush that fails does
  // not stop the test, but the result then rests on the old row, and the message says so.
  std::string flushProblem;
  std::int32_t ifindex = 0;
  if (host.FindArpEntry(request.printer, ifindex) && !host.FlushInterfaceArp(ifindex)) {
    flushProblem = host.lastError();
  }
  BilingualText note{"", ""};
  std::vector<std::string> noteArgs;
  if (!flushProblem.empty()) {
    note = host.MayChangeNetwork() ? msg::kArpNotFlushed : msg::kArpNotFlushedNoRight;
    noteArgs = {flushProblem, kRightsSection};
  }
  Message m =
      link.ConnectAddress(request.printer)
          ? Said(Severity::Information, Title("SUCCESS"), msg::kConnectSucceeded)
          : Said(Severity::Error, Title("Error"), msg::kConnectTestFailed, {}, link.LastError());
  m.note = note;
  m.noteArgs = std::move(noteArgs);
  report.Tell(m);
  return m.severity == Severity::Information ? Outcome::Done : Outcome::Failed;
}

}  // namespace tillora
