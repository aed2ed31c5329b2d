// Orders names as people and the kernel's device numbering do: digit runs compare as numbers
// ("1-2" before "1-10", "lp2" before "lp10"), everything else byte by byte. Pure.
#pragma once

#include <string_view>

namespace platform {

bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace platform
