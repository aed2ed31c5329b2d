// Cutter and OpDrawer: two fixed commands over the chosen port.
#include "tillora/commands/DeliverCommand.h"
#include "tillora/protocol/DeviceCommands.h"
#include "tillora/resources/ids.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

namespace {

// The kick pulses for 100 ms and then holds off for 400 ms; the button stays off meanwhile so
// that a second click cannot arrive while the drawer is still being driven.
constexpr unsigned kAfterKickMs = 300;

}  // namespace

void CPosDlg::OnCutter() {
  UpdateData(true);  // a range message may appear; the cut goes out regardless
  DeliverCommand(*this, {kCutCommand});
}

void CPosDlg::OnOpDrawer() {
  EnableDlgItem(IDC_OPEN_DRAWER, false);
  DeliverCommand(*this, {kDrawerKickCommand}, kAfterKickMs);
  EnableDlgItem(IDC_OPEN_DRAWER, true);
}

}  // namespace tillora
