// The command line as a whole process: `tillora-cli cut` against a minimal program sending the
// same bytes, and a batch of rows against the sum of the waits its rows must take.
#pragma once

#include <vector>

#include "bench/report.h"

namespace bench {

// In a private network namespace, against the virtual printer on its loopback.
std::vector<Row> MeasureCli(const char* cliPath, const char* floorPath, bool quick);

}  // namespace bench
