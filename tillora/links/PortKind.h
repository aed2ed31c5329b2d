// The kind of port a printer is reached over, as the main window's port radios choose it.
#pragma once

#include <cstdint>

namespace tillora {

// The values are the radios' positions in the window (Enet first).
enum class PortKind : std::int32_t { Enet = 0, Com = 1, Lpt = 2, Usb = 3 };

// The kind as the English window's radio names it.
constexpr const char* PortKindName(PortKind kind) {
  switch (kind) {
    case PortKind::Enet:
      return "Enet";
    case PortKind::Com:
      return "COM";
    case PortKind::Lpt:
      return "LPT";
    case PortKind::Usb:
      return "USB";
  }
  return "?";
}

}  // namespace tillora
