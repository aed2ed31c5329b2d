// Start-up time (exec to the first top-level window mapped on the X display) and idle resident
// memory of each program, against a minimal Qt Widgets dialog, runs interleaved.
#pragma once

#include <string>
#include <vector>

#include "bench/report.h"

namespace bench {

struct Program {
  std::string name;
  std::string path;
};

// floor first, then the programs measured against it; runs rounds of each, interleaved.
std::vector<Row> MeasureStartup(const Program& floor, const std::vector<Program>& programs,
                                int rounds);

}  // namespace bench
