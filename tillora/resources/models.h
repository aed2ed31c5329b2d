// The printer models the main window offers, in the order of its model list.
#pragma once

#include <array>
#include <string_view>

namespace tillora {

// Entry 0 is the model without a cutter.
inline constexpr std::array<std::string_view, 3> kModelNames = {"VUV58 Adireru", "RAD76 Ozuzir",
                                                                "RIR80 Evudeva"};
// Only this exact model text speaks the long command forms on the print port.
inline constexpr std::string_view kLongFormModel = kModelNames[2];

}  // namespace tillora
