// The baud combo's text as bits per second.
#pragma once

#include <cstdint>
#include <string_view>

namespace quellin {

// "4800", "9600", "19200", "38400" and "115200" give their rates; any other text, typed into the
// editable combo, gives 9600. The text is compared exactly: "9600 " is not "9600".
std::uint32_t BaudRateFromText(std::string_view text);

// Whether rate is one of the five above. Any other rate is refused before a port is opened: the
// line settings would not be made at all, and the port would keep its old ones (newline
// translation, software flow control) that change the bytes on the wire.
bool IsListedBaudRate(std::uint32_t rate);

}  // namespace quellin
