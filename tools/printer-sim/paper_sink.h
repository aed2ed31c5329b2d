// Where the printed paper goes (pictures, the live window): the printer loop hands over items and
// finished jobs and knows nothing of how they are drawn.
#pragma once

#include <string>
#include <vector>

#include "tools/printer-sim/paper/paper_model.h"

namespace printersim {

struct JobInfo {
  int conn = 0;
  std::string port;  // "9100", "4000" or "pty"
  int seq = 1;       // jobs of this connection, from 1
  std::string end;   // "cut", "close", "long", "exit"
};

class PaperSink {
 public:
  virtual ~PaperSink() = default;
  // Items as they come off the printer, for a live view.
  virtual void Printed(const JobInfo& job, const std::vector<paper::Item>& items) = 0;
  // A finished job with something on it. The file written (empty when none) or *error.
  virtual std::string JobDone(const JobInfo& job, const std::vector<paper::Item>& items,
                              std::string* error) = 0;
};

}  // namespace printersim
