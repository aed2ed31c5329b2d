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

// A second floor for one program: a plain Qt dialog holding what that program's window holds.
struct WindowFloor {
  std::string program;
  Program floor;
};

// floor first, then the programs measured against it; runs rounds of each, interleaved. Each
// window floor runs in the same rounds and adds rows of its program against it.
std::vector<Row> MeasureStartup(const Program& floor, const std::vector<Program>& programs,
                                int rounds, const std::vector<WindowFloor>& windowFloors = {});

}  // namespace bench
