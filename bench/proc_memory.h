// The resident memory of a running process, read from the kernel's view of it.
#pragma once

#include <sys/types.h>

namespace bench {

// VmRSS of /proc/<pid>/status in KiB; 0 when it cannot be read.
double RssKib(pid_t pid);

}  // namespace bench
