// The other end of the virtual printer's ports in a test: a TCP client that sends every write as
// its own segment, bounded reads, and one request on its control socket.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/unique_fd.h"
#include "tests/support/bytes.h"

namespace testsim {

// Blocking TCP client with Nagle off, so every send leaves as its own segment.
platform::UniqueFd ConnectTcp(const std::string& addr, std::uint16_t port, int* error = nullptr);
void SendAll(int fd, const testbytes::Bytes& bytes);
// Reads until max bytes arrived, the peer closed, or timeout passed.
testbytes::Bytes RecvFor(int fd, std::size_t max, std::chrono::milliseconds timeout);
// Writes one line to a Unix stream socket and returns the answer line.
std::string ControlRequest(const std::string& path, const std::string& line);

}  // namespace testsim
