/*
 * Turns the host's last refusal into an error message and tells the procedure whether to stop. The
 * IP reset asks right after an address change fails; false means the helper gave no refusal, so
 * the procedure goes on or tells the failure in its own words.
 */
#include "tillora/netconfig/HelperRefusal.h"

#include "tillora/hostnet/ConfigHost.h"
#include "tillora/procedures/Tell.h"

namespace tillora {

const BilingualText* HelperRefusalText(hostadapter::Refusal refusal) {
  using hostadapter::Refusal;
  // Without a default label, a compiler that warns about unhandled enumerators can point out a new
  // Refusal that has no text.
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
  // A value outside the list counts as no refusal.
  return nullptr;
}

bool TellHelperRefusal(Report& report, const ConfigHost& host) {
  const BilingualText* text = HelperRefusalText(host.lastRefusal());
  if (!text) return false;
  // The helper's words go in twice: as the argument of the text and as the message's reason.
  report.Tell(Said(Severity::Error, Title("Error"), *text, {host.lastError()}, host.lastError()));
  return true;
}

}  // namespace tillora
