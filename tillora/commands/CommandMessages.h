// The failure messages the printing and device commands share.
#pragma once

#include <string>

#include "tillora/links/PortKind.h"
#include "tillora/procedures/Tell.h"

namespace tillora {

// A link that could not be made: on the network in the words of the procedure (enetText), on the
// other ports the one "Connect failed!".
inline Message OpenFailed(PortKind kind, BilingualText enetText, const std::string& reason) {
  return Said(Severity::Error, Title("Error"),
              kind == PortKind::Enet ? enetText : msg::kConnectFailed, {}, reason);
}

// A command cut short must not look like a command carried out: the printer may hold half of it
// and read the next command's bytes as its parameters.
inline Message SendFailed(const std::string& reason) {
  return Said(Severity::Error, Title("Error"), msg::kSendFailed, {}, reason);
}

}  // namespace tillora
