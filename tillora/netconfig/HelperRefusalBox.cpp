/*
 * Picks a text for the host's last refusal and shows it in a stop box of the given window. The
 * result tells the caller whether a box was shown; on false the failure, if there was one, is
 * still untold.
 */
#include "tillora/netconfig/HelperRefusalBox.h"

#include "dialogkit/dialog.h"
#include "tillora/netconfig/ProcedureParts.h"

namespace tillora {

const BilingualText* HelperRefusalText(hostadapter::Refusal refusal) {
  using hostadapter::Refusal;
  // Each new Refusal needs a case here: a value without one falls through to nullptr, and no box
  // appears.
  switch (refusal) {
    case Refusal::None:
      return nullptr;
    case Refusal::NotAdapter:
      return &msg::kRefusedNotAdapter;
    case Refusal::WrongPrefix:
      return &msg::kRefusedWrongPrefix;
    case Refusal::OneAtATime:
      return &msg::kRefusedOneAtATime;
    case Refusal::OwnAddress:
      return &msg::kRefusedOwnAddress;
    case Refusal::Gateway:
      return &msg::kRefusedGateway;
    case Refusal::KnownNeighbour:
      return &msg::kRefusedKnownNeighbour;
    case Refusal::NetworkOrBroadcast:
      return &msg::kRefusedNetworkOrBroadcast;
    case Refusal::Answered:
      return &msg::kRefusedAnswered;
    case Refusal::NotTemporary:
      return &msg::kRefusedNotTemporary;
    case Refusal::NotOwner:
      return &msg::kRefusedNotOwner;
    case Refusal::TakesOthers:
      return &msg::kRefusedTakesOthers;
  }
  return nullptr;
}

bool ShowHelperRefusal(dk::CDialog& window, ConfigHost& host) {
  const BilingualText* text = HelperRefusalText(host.LastRefusal());
  if (!text) return false;
  // Text gets both languages and the helper's words to fill in; the caption is a plain literal and
  // does not pass through it.
  window.MessageBox(Text(*text, {host.LastError()}), "Error", dk::Icon::Stop);
  return true;
}

}  // namespace tillora
