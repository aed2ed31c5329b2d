// GBK bytes as UTF-8 text for the log.
#pragma once

#include <string>

#include "tools/printer-sim/hex.h"

namespace printersim {

// A byte sequence that is not GBK becomes '?' in the text; the rest is converted.
std::string GbkToUtf8(const Bytes& gbk);

}  // namespace printersim
