/*
 * Scans outwards from the index to the nearest kGroup controls; those before the first such
 * control form a group from 0.
 */
#include "dialogkit/internal/groups.h"

namespace dk {

std::pair<std::size_t, std::size_t> GroupOf(const DialogTemplate& tmpl, std::size_t index) {
  const auto& c = tmpl.controls;
  std::size_t first = index;
  while (first > 0 && !(c[first].style & kGroup)) --first;
  std::size_t last = index + 1;
  while (last < c.size() && !(c[last].style & kGroup)) ++last;
  return {first, last};
}

}  // namespace dk
