#include "platform/natural_order.h"

#include <algorithm>

namespace platform {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the digit run starting at i.
std::size_t DigitRun(std::string_view s, std::size_t i) {
  std::size_t j = i;
  while (j < s.size() && IsDigit(s[j])) ++j;
  return j - i;
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::string_view ra = a.substr(i, DigitRun(a, i));
      std::string_view rb = b.substr(j, DigitRun(b, j));
      i += ra.size();
      j += rb.size();
      // Leading zeros do not change the number; any length of digits is fine.
      std::string_view na = ra.substr(std::min(ra.find_first_not_of('0'), ra.size()));
      std::string_view nb = rb.substr(std::min(rb.find_first_not_of('0'), rb.size()));
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      if (ra.size() != rb.size()) return ra.size() < rb.size();  // "1" before "01": a fixed order
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

}  // namespace platform
