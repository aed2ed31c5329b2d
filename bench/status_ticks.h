// The status monitor's poll period over 200 ticks, and the CPU it uses.
#pragma once

#include <vector>

#include "bench/report.h"

namespace bench {

// Needs a QApplication and a private network namespace.
std::vector<Row> MeasureStatusTicks(int ticks);

}  // namespace bench
