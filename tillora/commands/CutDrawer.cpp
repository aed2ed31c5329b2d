// Cutter and OpDrawer: two fixed commands over the chosen port.
#include "tillora/links/DeliverCommand.h"
#include "tillora/protocol/DeviceCommands.h"
#include "tillora/shell/PosDlg.h"

namespace {

constexpr int kOpDrawerButton = 1042;
// The kick pulses for 100 ms and then holds off for 400 ms; the button stays off meanwhile so
// that a second click cannot arrive while the drawer is still being driven.
constexpr unsigned kAfterKickMs = 300;

}  // namespace

void CPosDlg::OnCutter() {
  UpdateData(true);  // a range message may appear; the cut goes out regardless
  DeliverCommand(*this, {kCutCommand});
}

void CPosDlg::OnOpDrawer() {
  EnableDlgItem(kOpDrawerButton, false);
  DeliverCommand(*this, {kDrawerKickCommand}, kAfterKickMs);
  EnableDlgItem(kOpDrawerButton, true);
}
