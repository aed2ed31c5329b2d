// The virtual printer under load: how fast it records what it receives, against a plain socket
// reader, and its memory after many connections.
#pragma once

#include <vector>

#include "bench/report.h"

namespace bench {

// Needs a private network namespace (port 9100 on loopback free).
std::vector<Row> MeasureSimLoad(int connections);

}  // namespace bench
