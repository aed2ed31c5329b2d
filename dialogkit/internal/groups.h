// Groups of a template: a group runs from a control that starts one to the next that does.
#pragma once

#include <cstddef>
#include <utility>

#include "dialogkit/template.h"

namespace dk {

// Half-open range [first, last) of control indices of the group that holds control `index`.
std::pair<std::size_t, std::size_t> GroupOf(const DialogTemplate& tmpl, std::size_t index);

}  // namespace dk
