// The printer ID reset: send the last four bytes of a new Ethernet ID to the printer at its
// address, make the computer forget the printer's hardware address, wait, reconnect, and judge
// by the computer's ARP row for the printer. The computer's address is never changed.
#include <optional>

#include "platform/clock.h"
#include "tillora/hostnet/ConfigHost.h"
#include "tillora/links/ConfigLink.h"
#include "tillora/netconfig/ProcedureParts.h"
#include "tillora/netconfig/Procedures.h"
#include "tillora/procedures/Tell.h"
#include "tillora/protocol/NetConfig.h"
#include "tillora/resources/models.h"

namespace tillora {

namespace {

constexpr unsigned kWaitBeforeCommandMs = 10;
constexpr unsigned kReconnectWaitLongFormMs = 1500;
constexpr unsigned kReconnectWaitShortFormMs = 6000;  // the other models restart their network side

void FlushPrinterRow(ConfigHost& host, std::uint32_t printer) {
  for (int pass = 0; pass < kMaxIdFlushPasses; ++pass) {
    std::int32_t ifindex = 0;
    if (!host.FindArpEntry(printer, ifindex)) return;
    host.FlushInterfaceArp(ifindex);
  }
}

Message ConnectFailed(std::string reason) {
  return Said(Severity::Error, Title("ERROR"), msg::kSetIdConnectFailed, {}, std::move(reason));
}

}  // namespace

Outcome ResetPrinterId(const SetIdRequest& request, Report& report, ConfigHost& host,
                       ConfigLink& link, platform::Clock& clock) {
  // The ARP flush decides the outcome: without the right the old row would stay and a reset
  // that worked would be reported as failed.
  if (!host.MayChangeNetwork()) {
    report.Tell(NoNetworkRight());
    return Outcome::NoRight;
  }
  const bool longForm = request.model == kLongFormModel;
  // A guard setting that cannot be used stops everything before the first change.
  std::optional<Bytes> preamble;
  if (longForm) {
    preamble = TakeConfigPreamble(report);
    if (!preamble) return Outcome::BadInput;
  }

  const std::array<std::uint8_t, 4>& id = request.id;
  const std::uint32_t printer = request.printer;  // blank fields read 0
  host.FlushArpFor(printer);
  if (!longForm) link.SetPort(kConfigPort);
  if (request.printerBlank) {
    report.Tell(ConnectFailed({}));
    return Outcome::BadInput;
  }
  if (!link.ConnectAddress(printer)) {
    report.Tell(ConnectFailed(link.LastError()));
    return Outcome::Failed;
  }
  // Nothing is sent; the connection closes with the link.
  if (request.idBlank) {
    report.Tell(Said(Severity::Warning, Title("WARNING"), msg::kEnterCompleteId));
    return Outcome::BadInput;
  }
  Bytes command;
  unsigned waitMs = 0;
  if (longForm) {
    link.Send(*preamble);
    command = BuildSetIdLong(id[0], id[1], id[2], id[3]);
    waitMs = kReconnectWaitLongFormMs;
  } else {
    command = BuildSetIdShort(id[0], id[1], id[2], id[3]);
    waitMs = kReconnectWaitShortFormMs;
  }
  clock.Sleep(kWaitBeforeCommandMs);
  link.Send(command);
  // The row learned before the command holds the old hardware address.
  FlushPrinterRow(host, printer);
  report.Busy(true);
  clock.Sleep(waitMs);
  report.Busy(false);
  // The reconnection resolves the printer's hardware address afresh; its row decides.
  if (!link.ConnectAddress(printer)) {
    report.Tell(Said(Severity::Error, Title("Error"), msg::kResetIdFailed, {}, link.LastError()));
    return Outcome::Failed;
  }
  if (host.ArpEntryMatches(printer, id)) {
    report.Tell(Said(Severity::Information, Title("SUCCESS"), msg::kResetIdSucceeded));
    return Outcome::Done;
  }
  report.Tell(Said(Severity::Error, Title("Error"), msg::kResetIdWrongType));
  return Outcome::Failed;
}

}  // namespace tillora
