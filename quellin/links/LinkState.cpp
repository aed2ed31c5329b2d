/*
 * Defines process-wide link, line, time-out and font values, starting unconnected.
 */
#include "quellin/links/LinkState.h"

namespace quellin {

CLinkHandle g_hLink;
bool g_bConnected = false;
platform::SerialLine g_dcb;
CommTimeouts g_timeouts;
std::optional<FontDescription> g_titleFont;

}  // namespace quellin
