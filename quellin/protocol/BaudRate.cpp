#include "quellin/protocol/BaudRate.h"

#include <array>
#include <utility>

namespace quellin {

std::uint32_t BaudRateFromText(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 5> kRates = {{
      {"4800", 4800},
      {"9600", 9600},
      {"19200", 19200},
      {"38400", 38400},
      {"115200", 115200},
  }};
  for (const auto& [name, rate] : kRates)
    if (text == name) return rate;
  return 9600;
}

}  // namespace quellin
