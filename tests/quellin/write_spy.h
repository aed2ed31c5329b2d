// Records the write(2) calls that the program makes on one device, so that a test can see how a
// command was split into writes. The test binary is linked with --wrap=write: every call passes
// through the spy and then to the real write, unchanged.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace spy {

struct WriteCall {
  std::vector<std::uint8_t> bytes;  // what the call was given
  ssize_t result;
};

// Starts recording the writes made on any descriptor of the character device at path (a pty
// slave, say); a second call replaces the first. Recording ends with StopWrites.
bool WatchWrites(const char* path);
void StopWrites();
std::vector<WriteCall> TakeWrites();  // the calls so far, oldest first; clears the record

// Records while it lives.
struct ScopedWriteWatch {
  explicit ScopedWriteWatch(const char* path) { ok = WatchWrites(path); }
  ~ScopedWriteWatch() { StopWrites(); }
  bool ok;
};

}  // namespace spy
