/*
 * Turns a port name into a device path by text alone: a known prefix with a proper number wins,
 * then a leading slash, then /dev/ is put in front.
 */
#include "platform/port_name.h"

#include <optional>
#include <string_view>

namespace platform {
namespace {

// The n of "COMn"/"LPTn": 1..9999 in plain decimal, or nothing.
std::optional<unsigned> PortNumber(std::string_view digits) {
  // At most four digits keep n within 9999, so it cannot overflow, and refusing a leading 0 keeps
  // the caller's *n - 1 from wrapping.
  if (digits.empty() || digits.size() > 4 || digits.front() == '0') return std::nullopt;
  unsigned n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  return n;
}

}  // namespace

std::string PortDevicePath(const std::string& name) {
  const std::string_view view(name);
  struct Prefix {
    std::string_view windows;
    const char* device;
  };
  for (const Prefix& p : {Prefix{"COM", "/dev/ttyS"}, Prefix{"LPT", "/dev/lp"}}) {
    if (view.substr(0, 3) == p.windows) {
      if (auto n = PortNumber(view.substr(3))) return p.device + std::to_string(*n - 1);
    }
  }
  if (!name.empty() && name.front() == '/') return name;
  return "/dev/" + name;
}

}  // namespace platform
