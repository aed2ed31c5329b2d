// The box for a change the network helper refused: one text of its own per kind of refusal, in
// the interface language, with the helper's words.
#pragma once

#include "tillora/hostnet/HelperRefusal.h"
#include "tillora/resources/messages.h"

namespace dk {
class CDialog;
}

namespace tillora {

class ConfigHost;

// The text of the refusal's box; nullptr for None.
const BilingualText* HelperRefusalText(hostadapter::Refusal refusal);

// When the host's last change was refused by the helper, shows its box and returns true; the
// procedure then stops, the computer being as it was. False (and no box) otherwise.
bool ShowHelperRefusal(dk::CDialog& window, ConfigHost& host);

}  // namespace tillora
