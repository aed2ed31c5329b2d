/*
 * Both lookups read one table, so a rate added to kRates is known as text and as a number.
 */
#include "quellin/protocol/BaudRate.h"

#include <array>
#include <utility>

namespace quellin {

namespace {

constexpr std::array<std::pair<std::string_view, std::uint32_t>, 5> kRates = {{
    {"4800", 4800},
    {"9600", 9600},
    {"19200", 19200},
    {"38400", 38400},
    {"115200", 115200},
}};

}  // namespace

std::uint32_t BaudRateFromText(std::string_view text) {
  for (const auto& [name, rate] : kRates)
    if (text == name) return rate;
  // The fallback has to be a rate in kRates itself, or unknown text would give one that
  // IsListedBaudRate refuses.
  return 9600;
}

bool IsListedBaudRate(std::uint32_t rate) {
  for (const auto& entry : kRates)
    if (entry.second == rate) return true;
  return false;
}

}  // namespace quellin
