// Text conversion and the hex parser, per byte against a plain memcpy of the same size.
#pragma once

#include <vector>

#include "bench/report.h"

namespace bench {

std::vector<Row> MeasureTextSpeed();

}  // namespace bench
