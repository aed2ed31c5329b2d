// The network procedures: the connection test and the printer's IP and ID reset. Each takes its
// request as values, works over the computer's network side and the TCP link it is given (the
// real CHostAdapter and CNetLink, or stand-ins), waits on the clock it is given, and tells what
// happened through the report. Nothing of a window.
#pragma once

#include "tillora/procedures/Report.h"
#include "tillora/procedures/Requests.h"

namespace platform {
class Clock;
}

namespace tillora {

class ConfigHost;
class ConfigLink;

// The other models take setup commands on their configuration port.
inline constexpr std::uint16_t kConfigPort = 4000;

// The README section that tells how to grant the network right.
inline constexpr const char* kRightsSection = "Rights for the network configuration";

// Flushes the computer's ARP row for the printer (a replaced printer must be sought afresh),
// then connects to port 9100.
Outcome TestConnection(const ConnectTestRequest& request, Report& report, ConfigHost& host,
                       ConfigLink& link);

// Reaches the printer (at its address, or at its default address with the computer moved next to
// it for a while), sends the new address in the model's form, moves the computer where it can
// see the new address, waits, confirms, and gives the computer its own address back on every
// path. Reports busy from the first change to the end; the new address is reported through
// PrinterAddressChanged before the success message.
Outcome ResetPrinterIp(const SetIpRequest& request, Report& report, ConfigHost& host,
                       ConfigLink& link, platform::Clock& clock);

// Sends the new ID to the printer at its address, makes the computer forget the printer's
// hardware address, waits (reported busy), reconnects and judges by the computer's ARP row for
// the printer. The computer's address is never changed.
Outcome ResetPrinterId(const SetIdRequest& request, Report& report, ConfigHost& host,
                       ConfigLink& link, platform::Clock& clock);

// Lookups and flushes of the printer's row after the ID command: a row that survives its flush
// is not chased for ever.
inline constexpr int kMaxIdFlushPasses = 5;

}  // namespace tillora
