/*
 * Maps each link state to one fixed row of window settings and keeps no state itself.
 */
#include "quellin/shell/WindowRules.h"

#include "quellin/resources/strings.h"

namespace quellin {

WindowRules RulesFor(LinkView view) {
  switch (view) {
    case LinkView::Disconnected:
      return {kConnectText, false, true, true};
    case LinkView::ConnectedSerial:
      return {kDisconnectText, true, false, true};
    case LinkView::ConnectedUsb:
    case LinkView::ConnectedUsbOpenFailed:
      // A USB printer has no baud rate.
      return {kDisconnectText, true, false, false};
  }
  // A value that no case names gets the disconnected row.
  return {kConnectText, false, true, true};
}

}  // namespace quellin
