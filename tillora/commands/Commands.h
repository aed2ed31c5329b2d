// The printing and device commands as procedures: a request in, the bytes out over one opening of
// the chosen port, what happened told through the report. Nothing of a window.
#pragma once

#include <vector>

#include "tillora/procedures/Report.h"
#include "tillora/procedures/Requests.h"
#include "tillora/protocol/Bytes.h"

namespace platform {
class Clock;
}

namespace tillora {

// What the commands run on besides their request: the USB link a front-end keeps open between
// text prints (the USB printer lets one opener hold its node at a time; a front-end without a
// kept link passes a closed CUsbLink), and the clock of every wait.
struct CommandSide {
  PrinterLink& keptUsb;
  platform::Clock& clock;
};

// The byte strings written in order over one opening of the link of the chosen kind (on USB
// through the kept link while it is open). A blank printer address, a link that cannot be made, or
// a string that does not go out whole ends the delivery with a message. waitMs: a wait after the
// delivery on every path (after its message, if any): on Enet it is taken while the connection is
// still open, on COM, LPT and USB after the port was closed (a kept USB link stays as it was).
Outcome Deliver(const PortRequest& port, const std::vector<Bytes>& strings, unsigned waitMs,
                Report& report, const CommandSide& side);

// The text (or its hexadecimal bytes) printed request.repeat times, a pause after every job.
// On the network a blank content ends the print once the connection is made.
Outcome PrintText(const TextPrintRequest& request, Report& report, const CommandSide& side);
// GS V: the cut.
Outcome Cut(const CommandRequest& request, Report& report, const CommandSide& side);
// ESC p: the drawer kick, reported busy while the drawer is driven.
Outcome KickDrawer(const CommandRequest& request, Report& report, const CommandSide& side);
// GS k with its text line; no symbology chosen or data over 255 bytes is told and sends nothing.
Outcome PrintBarcode(const BarcodeRequest& request, Report& report, const CommandSide& side);
// GS h.
Outcome SetBarHeight(const BarHeightRequest& request, Report& report, const CommandSide& side);
// The Traditional Chinese test page in one write. A link that cannot be made (or a blank address)
// is told only when the request asks for it; the outcome says Failed (BadInput) either way.
Outcome PrintTestPage(const TestPageRequest& request, Report& report, const CommandSide& side);
// ESC US U m.
Outcome SetDrawerMode(const DrawerModeRequest& request, Report& report, const CommandSide& side);

}  // namespace tillora
