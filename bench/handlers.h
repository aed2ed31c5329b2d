// The printing and network-setup handlers of the real main window, run in this process against
// the virtual printer, against the least time their own waits allow.
#pragma once

#include <vector>

#include "bench/report.h"

namespace bench {

// Needs a QApplication and a private network namespace (ports 9100 and 4000 free, the right to
// make namespaces and veth pairs).
std::vector<Row> MeasureHandlers(bool quick);

}  // namespace bench
