// Delivery of fixed commands and of any byte strings over the chosen port: the cut, the drawer
// kick, the bar height and the drawer/buzzer mode.
#include "platform/clock.h"
#include "tillora/commands/CommandMessages.h"
#include "tillora/commands/Commands.h"
#include "tillora/links/OpenAndWrite.h"
#include "tillora/protocol/Barcode.h"
#include "tillora/protocol/DeviceCommands.h"

namespace tillora {

namespace {

// The kick pulses for 100 ms and then holds off for 400 ms; the front-end is busy meanwhile so
// that a second kick cannot arrive while the drawer is still being driven.
constexpr unsigned kAfterKickMs = 300;

void Wait(platform::Clock& clock, unsigned ms) {
  if (ms > 0) clock.Sleep(ms);
}

}  // namespace

Outcome Deliver(const PortRequest& port, const std::vector<Bytes>& strings, unsigned waitMs,
                Report& report, const CommandSide& side) {
  const PortKind kind = port.port.kind;
  // Only a blank address stops here: a partly blank one goes ahead with the blank fields as 0,
  // and 0.0.0.0 typed in full goes ahead and fails to connect.
  if (kind == PortKind::Enet && port.addressBlank) {
    report.Tell(Said(Severity::Warning, Title("WARNING"), msg::kEnterValidAddressForCommand));
    Wait(side.clock, waitMs);
    return Outcome::BadInput;
  }
  std::string reason;
  WriteSteps steps{.strings = strings};
  steps.beforeClose = [&](LinkResult result) {
    // A COM port that did not open fails the baud rate setting too, so one message covers both;
    // an LPT port that does not open is reported like the other kinds, instead of the command
    // vanishing without a word.
    if (result == LinkResult::NotOpened)
      report.Tell(OpenFailed(kind, msg::kCommandConnectFailed, reason));
    if (result == LinkResult::WriteFailed) report.Tell(SendFailed(reason));
    // Enet: the printer keeps the connection while it acts on the command (the drawer pulse,
    // the barcode).
    if (kind == PortKind::Enet) Wait(side.clock, waitMs);
  };
  const LinkResult result =
      OpenAndWrite(port.port, side.keptUsb, KeptUsb::IfOpen, steps, side.clock, &reason);
  // COM, LPT and USB: the port is closed by now, but for a kept USB link, which stays as it was.
  if (kind != PortKind::Enet) Wait(side.clock, waitMs);
  return result == LinkResult::Written ? Outcome::Done : Outcome::Failed;
}

Outcome Cut(const CommandRequest& request, Report& report, const CommandSide& side) {
  return Deliver(request.port, {kCutCommand}, 0, report, side);
}

Outcome KickDrawer(const CommandRequest& request, Report& report, const CommandSide& side) {
  report.Busy(true);
  const Outcome outcome = Deliver(request.port, {kDrawerKickCommand}, kAfterKickMs, report, side);
  report.Busy(false);
  return outcome;
}

Outcome SetBarHeight(const BarHeightRequest& request, Report& report, const CommandSide& side) {
  return Deliver(request.port, {BuildBarHeightCommand(request.height)}, 0, report, side);
}

Outcome SetDrawerMode(const DrawerModeRequest& request, Report& report, const CommandSide& side) {
  return Deliver(request.port, {BuildDrawerModeCommand(request.mode)}, 0, report, side);
}

}  // namespace tillora
