// The message for a change the network helper refused: one text of its own per kind of refusal,
// with the helper's words.
#pragma once

#include "tillora/hostnet/HelperRefusal.h"
#include "tillora/procedures/Report.h"

namespace tillora {

class ConfigHost;

// The text of the refusal's message; nullptr for None.
const BilingualText* HelperRefusalText(hostadapter::Refusal refusal);

// When the host's last change was refused by the helper, tells it and returns true; the
// procedure then stops, the computer being as it was. False (and nothing told) otherwise.
bool TellHelperRefusal(Report& report, const ConfigHost& host);

}  // namespace tillora
