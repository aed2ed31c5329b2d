// What the network procedures share: the setup preamble with the guard in force, and the messages
// for a missing network right and for an address that could not be given back.
#pragma once

#include <optional>
#include <string>

#include "tillora/procedures/Report.h"
#include "tillora/protocol/Bytes.h"

namespace tillora {

// The message saying that the program lacks CAP_NET_ADMIN and changed nothing.
Message NoNetworkRight();
// The message saying that a temporary address could not be given back, with the kernel's words.
Message GiveBackFailed(const std::string& error);

// The preamble with the guard in force. When the guard setting is not usable, tells what is wrong
// and gives nothing: the caller stops before it sends or changes anything.
std::optional<Bytes> TakeConfigPreamble(Report& report);

}  // namespace tillora
