// A whole shop from a list: a CSV file with a header row, one printer per row, run in order.
//
// Columns (any order, names in any case; only "port" or "printer" or "new-ip" is needed):
//   port        as --port: enet:ADDRESS, com:NAME[:BAUD], lpt:NAME, usb (blank: the network)
//   model       as --model (blank: the window's first model)
//   printer     the printer's address now, for the network steps (blank with new-ip: the search
//               at the factory default address; blank otherwise: the address of an enet port)
//   new-ip      the IP reset to this address; the steps after it reach the printer there
//   new-id      the ID reset to XX:XX:XX:XX
//   drawer-mode as drawer-mode
//   print       a text to print
//   test-page, cut, drawer   yes/no (also 1/0, true/false, x, blank for no)
// A row runs its steps in the order new-ip, new-id, drawer-mode, print, test-page, cut, drawer
// and stops at its first failed step.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "tillora/cli/Job.h"

namespace tillora::cli {

struct BatchRow {
  std::size_t line = 0;
  std::string port;  // as given, for the progress lines and the summary
  std::vector<JobInput> steps;
  std::vector<Job> jobs;  // the steps checked
  // Why the row cannot run (a value that cannot be used, nothing asked): such a row is reported
  // before anything is sent and is not run; the other rows are.
  std::string problem;
};

struct BatchPlan {
  std::vector<BatchRow> rows;
  // What makes the whole file unusable (unreadable CSV, an unknown column): nothing runs.
  std::vector<std::string> problems;
};

// Reads the CSV text into rows of steps. Pure.
BatchPlan PlanBatch(std::string_view csv);

// Checks every step of every row: a step that fails its check gives the row its problem.
void CheckBatch(BatchPlan& plan);

// Runs the rows without a problem in order, a progress line per row on err, then a summary table
// on out (with json: one JSON object per row on out instead; a row with a problem counts as
// failed). Exit 0 when every row succeeded, else 1.
int RunBatch(const BatchPlan& plan, bool json, std::ostream& out, std::ostream& err);

}  // namespace tillora::cli
