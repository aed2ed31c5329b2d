// Picks a text by the interface language at the moment it is shown.
#pragma once

#include <string>

#include "tillora/shell/PosApp.h"

inline std::string Tr(const char* chinese, const char* english) {
  return English() ? english : chinese;
}
