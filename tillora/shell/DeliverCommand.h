// The window's road to the command procedures: its port choice read into a request, its kept USB
// link and the process clock as the commands' side, its message boxes as their report.
#pragma once

#include <vector>

#include "tillora/protocol/Bytes.h"

namespace tillora {

class CPosDlg;
struct CommandSide;
struct PortRequest;

// One byte string of a command, exactly as the builders make it.
using ByteString = Bytes;

// The window's port choice and names; on Enet the printer's address as the control holds it
// (blank fields read 0), and whether no field of it is filled.
PortRequest ChosenPort(CPosDlg& dlg);
// The window's kept USB link and the process clock.
CommandSide WindowSide(CPosDlg& dlg);

// Deliver over the window's port choice, failures shown as the window's message boxes.
void DeliverCommand(CPosDlg& dlg, const std::vector<ByteString>& strings, unsigned waitMs = 0);

}  // namespace tillora
