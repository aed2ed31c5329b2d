/*
 * Small blocking socket helpers with bounded reads, so a silent printer fails a test instead of
 * hanging it. ControlRequest sends its line with SendAll and collects the answer with RecvFor.
 * Those two end early on an error without reporting it, so callers judge by the bytes that arrive.
 */
#include "tests/support/sim_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace testsim {

using Clock = std::chrono::steady_clock;
using testbytes::Bytes;

platform::UniqueFd ConnectTcp(const std::string& addr, std::uint16_t port, int* error) {
  platform::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  int one = 1;
  setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // On Linux the send timeout bounds connect too, so an address that never answers fails after 2
  // s.
  timeval tv{2, 0};
  setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  inet_pton(AF_INET, addr.c_str(), &sa.sin_addr);
  if (connect(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    if (error) *error = errno;
    return {};
  }
  if (error) *error = 0;
  return fd;
}

void SendAll(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the test.
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

Bytes RecvFor(int fd, std::size_t max, std::chrono::milliseconds timeout) {
  Bytes out;
  auto end = Clock::now() + timeout;
  while (out.size() < max) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    std::uint8_t buf[256];
    // Takes no more than asked and leaves any surplus in the socket for the next call: with max
    // 300, a full first read of 256 leaves 44 for the second.
    ssize_t n = read(fd, buf, std::min(sizeof buf, max - out.size()));
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

std::string ControlRequest(const std::string& path, const std::string& line) {
  platform::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  std::strncpy(sa.sun_path, path.c_str(), sizeof sa.sun_path - 1);
  if (connect(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    return std::string("connect: ") + std::strerror(errno);
  }
  SendAll(fd.get(), testbytes::Ascii(line + "\n"));
  std::string answer;
  auto end = Clock::now() + std::chrono::seconds(3);
  while (answer.find('\n') == std::string::npos && Clock::now() < end) {
    // One byte at a time, so reading stops right at the newline; the 100 ms slices let the loop
    // recheck its 3 s limit.
    Bytes got = RecvFor(fd.get(), 1, std::chrono::milliseconds(100));
    answer.append(got.begin(), got.end());
  }
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

}  // namespace testsim
