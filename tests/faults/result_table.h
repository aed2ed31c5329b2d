// The fault matrix's result as a markdown table: one row per cell, appended by each test process
// to the file named by FAULT_MATRIX_TABLE (and printed).
#pragma once

#include <string>

#include "tests/faults/process_probe.h"

namespace faulttest {

// One row: cell, port, language, box text, time and bound, then the counts before and after.
std::string ResultRow(const std::string& cell, const std::string& port, const std::string& language,
                      const std::string& box, long ms, int boundMs, const ProcessSnapshot& before,
                      const ProcessSnapshot& after, bool passed);

// Prints the row and, with FAULT_MATRIX_TABLE set, appends it to that file (the header first
// when the file is empty). False when the file could not be written.
bool AppendResultRow(const std::string& row);

}  // namespace faulttest
