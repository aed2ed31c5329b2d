// Reading what the other end of a pty or a socket sent, with a bound so that a broken link fails
// a test instead of hanging it.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

namespace testio {

// Reads until `want` bytes came, the other end closed, or quietMs passed without any.
inline std::vector<unsigned char> ReadUntilQuiet(int fd, std::size_t want, int quietMs) {
  std::vector<unsigned char> got;
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, quietMs) != 1) break;
    unsigned char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.insert(got.end(), buf, buf + n);
  }
  return got;
}

}  // namespace testio
