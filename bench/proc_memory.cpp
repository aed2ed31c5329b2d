/*
 * Finds a process's resident memory by scanning its status text for one key.
 */
#include "bench/proc_memory.h"

#include <fstream>
#include <string>

namespace bench {

double RssKib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      double kib = 0;
      in >> kib;
      return kib;
    }
    // Skips the line's remainder, so the next word read is a key again.
    in.ignore(1 << 16, '\n');
  }
  return 0;
}

}  // namespace bench
