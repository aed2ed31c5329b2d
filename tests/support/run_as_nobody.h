// Runs a program as the user nobody holding CAP_NET_ADMIN and no other capability, the way a
// member of the helper's group runs the helper (whose file grants that one capability): the
// kernel then checks exactly what it checks for such a user. The capability is handed over as an
// ambient one, so the build tree's file needs no setcap.
#pragma once

#include <string>
#include <vector>

namespace testnet {

struct NobodyRun {
  int status = -1;        // exit status; -1 when it did not exit normally or could not start
  bool timedOut = false;  // killed after timeoutMs
  std::string output;     // standard output and standard error together
};

// argv[0] is the program's path; env is its whole environment.
NobodyRun RunAsNobodyWithNetAdmin(const std::vector<std::string>& argv,
                                  const std::vector<std::string>& env = {}, int timeoutMs = 10000);

}  // namespace testnet
