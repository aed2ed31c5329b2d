// The printer's side of a test connection: a listening socket on a local address and the
// accepted connections, with bounded waits so a broken link fails a test instead of hanging it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/unique_fd.h"
#include "tests/support/net_topology.h"
#include "tests/support/wait.h"

namespace testpeer {

inline platform::UniqueFd Listen(const char* address, std::uint16_t port) {
  platform::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return fd;
  int one = 1;
  setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  inet_pton(AF_INET, address, &sa.sin_addr);
  if (bind(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd.get(), 8) != 0)
    fd.reset();
  return fd;
}

// Accepts one connection, waiting at most timeoutMs.
inline platform::UniqueFd Accept(int listener, int timeoutMs = 2000) {
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) != 1) return platform::UniqueFd();
  return platform::UniqueFd(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
}

// True when the peer closed its end (reads give end of file) within timeoutMs.
inline bool SeesEndOfFile(int fd, int timeoutMs = 2000) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) != 1) return false;
  char c;
  return recv(fd, &c, 1, 0) == 0;
}

// True when everything sent on fd, and its FIN after a shutdown, was acknowledged by the other
// end within timeoutMs: on loopback it then waits in the other socket's queue.
inline bool WaitAcked(int fd, int timeoutMs = 2000) {
  return testwait::WaitUntil(
      [fd] {
        tcp_info info{};
        socklen_t len = sizeof info;
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return false;
        return info.tcpi_unacked == 0 && info.tcpi_state != TCP_FIN_WAIT1 &&
               info.tcpi_state != TCP_LAST_ACK && info.tcpi_state != TCP_CLOSING;
      },
      std::chrono::milliseconds(timeoutMs));
}

inline std::string LocalAddress(int fd) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return "";
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(sa.sin_port));
}

// In the test's private namespace: a veth pair whose near end holds 10.77.0.1/24 and whose far
// end answers nothing: a connection to 10.77.0.99 (kBlackHole) gets no ARP reply and no refusal,
// as with a switched-off printer. Made once per process (the namespace is the process's).
constexpr std::uint32_t kBlackHole = 0x0A4D0063;  // 10.77.0.99
inline bool MakeBlackHole() {
  static bool made = false;
  if (!made)
    made = testnet::Ip({"link", "add", "tbh0", "type", "veth", "peer", "name", "tbh1"}) &&
           testnet::Ip({"addr", "add", "10.77.0.1/24", "dev", "tbh0"}) &&
           testnet::Ip({"link", "set", "tbh0", "up"}) && testnet::Ip({"link", "set", "tbh1", "up"});
  return made;
}

}  // namespace testpeer
