/*
 * Carries a TCP exchange over a bare descriptor, with waits bounded by poll and steady-clock
 * deadlines. A caller creates the socket, makes it non-blocking, connects, then sends and
 * receives. The non-blocking step has to come before connecting, because otherwise connect itself
 * may block past the caller's limit. Sends and receives pass MSG_DONTWAIT, so they return at once
 * whatever mode the descriptor is in. No state is kept here between calls: the descriptor and the
 * caller's counters hold it all.
 */
#include "platform/tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {
namespace {

// The error number is a parameter because a failed connection's reason comes from SO_ERROR, not
// from errno.
bool Fail(std::string* error, const std::string& what, int err) {
  if (error) *error = what + ": " + std::strerror(err);
  return false;
}

// Splits the time because tv_usec must stay below one million: 1500 ms becomes 1 s and 500000 us.
// Zero means no timeout to the kernel, so the call may block forever.
bool SetTimeout(int fd, int option, unsigned ms, const char* name, std::string* error) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  if (setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) != 0) return Fail(error, name, errno);
  return true;
}

// Waits for POLLOUT until the deadline, restarting after signals with the time that is left.
int PollWritable(int fd, std::chrono::steady_clock::time_point deadline, short* revents) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Once the time is up it still polls with 0, so a socket that is already writable is not
    // reported as a timeout.
    int ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    pollfd p{fd, POLLOUT, 0};
    int r = poll(&p, 1, ms);
    if (r < 0 && errno == EINTR) continue;
    if (r > 0) *revents = p.revents;
    return r;
  }
}

}  // namespace

std::uint32_t ParseDottedAddress(const std::string& text) {
  // inet_addr stops at the first NUL and would accept a valid address followed by hidden text.
  if (text.find('\0') != std::string::npos) return kInvalidAddress;
  return inet_addr(text.c_str());
}

std::uint32_t HostToNetwork32(std::uint32_t value) {
  return htonl(value);
}
std::uint32_t NetworkToHost32(std::uint32_t value) {
  return ntohl(value);
}

UniqueFd TcpCreate(std::string* error) {
  UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) {
    Fail(error, "socket", errno);
    return fd;
  }
  const int on = 1;
  if (setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
    Fail(error, "setsockopt(TCP_NODELAY)", errno);
    return UniqueFd();
  }
  return fd;
}

bool TcpSetReceiveTimeout(int fd, unsigned ms, std::string* error) {
  return SetTimeout(fd, SO_RCVTIMEO, ms, "setsockopt(SO_RCVTIMEO)", error);
}

bool TcpSetSendTimeout(int fd, unsigned ms, std::string* error) {
  return SetTimeout(fd, SO_SNDTIMEO, ms, "setsockopt(SO_SNDTIMEO)", error);
}

bool SetNonBlocking(int fd, std::string* error) {
  // F_SETFL replaces the whole set of status flags, so the present ones are read first and kept.
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return Fail(error, "fcntl(F_GETFL)", errno);
  if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return Fail(error, "fcntl(F_SETFL)", errno);
  return true;
}

bool TcpConnect(int fd, std::uint32_t addressNetworkOrder, std::uint16_t port, unsigned waitMs,
                std::string* error) {
  // Taken before connect, so time spent in that call counts against waitMs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = addressNetworkOrder;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return true;
  // EINTR: the attempt goes on in the background, like EINPROGRESS.
  if (errno != EINPROGRESS && errno != EINTR) return Fail(error, "connect", errno);

  short revents = 0;
  int r = PollWritable(fd, deadline, &revents);
  if (r < 0) return Fail(error, "poll", errno);
  if (r == 0) {
    if (error) *error = "connect: no answer within " + std::to_string(waitMs) + " ms";
    return false;
  }
  int pending = 0;
  socklen_t len = sizeof pending;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &len) != 0)
    return Fail(error, "getsockopt(SO_ERROR)", errno);
  // The getsockopt call succeeded, so errno says nothing here; the connection's own error is in
  // pending.
  if (pending != 0) return Fail(error, "connect", pending);
  sockaddr_in peer{};
  socklen_t peerLen = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
    return Fail(error, "connect (no peer)", errno);
  return true;
}

bool TcpSendOnce(int fd, const void* bytes, std::size_t length, std::size_t* sent,
                 std::string* error) {
  *sent = 0;
  ssize_t n;
  do {
    // A full send buffer is a failure here (EAGAIN), and success may cover fewer than length
    // bytes.
    n = send(fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return Fail(error, "send", errno);
  *sent = static_cast<std::size_t>(n);
  return true;
}

// The limit is on silence, not on the whole transfer: with idleMs 1000, a peer that takes some
// bytes every 900 ms can keep this going far longer than a second.
bool TcpSendAll(int fd, const void* bytes, std::size_t length, unsigned idleMs, std::size_t* sent,
                std::string* error) {
  *sent = 0;
  const auto* p = static_cast<const unsigned char*>(bytes);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(idleMs);
  while (*sent < length) {
    // Resumes after what was taken: if 4 of 10 bytes went, the next call offers the remaining 6
    // from offset 4.
    const ssize_t n = send(fd, p + *sent, length - *sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      *sent += static_cast<std::size_t>(n);
      deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(idleMs);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Fail(error, "send", errno);
    short revents = 0;
    // An error or hang-up also ends the wait with r above 0; the next send then reports the
    // reason. Waking up does not extend the deadline, only accepted bytes do.
    const int r = PollWritable(fd, deadline, &revents);
    if (r < 0) return Fail(error, "poll", errno);
    if (r == 0) {
      if (error)
        *error = "send: " + std::to_string(*sent) + " of " + std::to_string(length) +
                 " bytes taken; the peer took nothing for " + std::to_string(idleMs) + " ms";
      return false;
    }
  }
  return true;
}

bool TcpReceiveOnce(int fd, void* buffer, std::size_t* count, std::string* error) {
  ssize_t n;
  do {
    // *count is the buffer's capacity until the call succeeds, so a retry after a signal still
    // offers the full size.
    n = recv(fd, buffer, *count, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return Fail(error, "recv", errno);
  *count = static_cast<std::size_t>(n);
  return true;
}

}  // namespace platform
