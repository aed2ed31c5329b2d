// The one road by which a printing or device command reaches the printer: a fresh link of the
// chosen port kind, the byte strings written in order, the link closed, failures shown.
#pragma once

#include <cstdint>
#include <vector>

#include "tillora/links/PrinterLink.h"
#include "tillora/protocol/Bytes.h"

namespace tillora {

class CPosDlg;

// One byte string of a command, exactly as the builders make it.
using ByteString = Bytes;

// Writes the strings over one opening of the link of dlg.m_portKind (on USB through the window's
// kept link while it is open). Success is silent; a blank printer address, a link that cannot be
// made, or a string that does not go out whole ends the delivery with a message box owned by dlg.
// waitMs: a wait after the delivery on every path (after its message, if any): on Enet it is taken
// while the connection is still open, on COM, LPT and USB after the port was closed (a kept USB
// link stays as it was).
void DeliverCommand(CPosDlg& dlg, const std::vector<ByteString>& strings, unsigned waitMs = 0);

// The box for bytes that did not go out whole, owned by dlg.
void ShowSendFailed(CPosDlg& dlg);

// The window's port choice and names, with the printer's address as the caller read it.
PortChoice ChosenPort(const CPosDlg& dlg, std::uint32_t address);

}  // namespace tillora
