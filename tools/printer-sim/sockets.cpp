/*
 * Opens and serves the descriptors the simulator polls: TCP and Unix listeners, their accepted
 * connections, and eventfds for waking one thread from another. Sockets and eventfds are made
 * non-blocking and close-on-exec in the creating call itself. The listeners report failure as an
 * empty UniqueFd with the reason in *why, accepting gives nullopt, and reads and writes return -1
 * with errno left for the caller.
 */
#include "tools/printer-sim/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace printersim {

using platform::UniqueFd;

std::string ErrnoText() {
  return std::strerror(errno);
}

std::optional<std::uint32_t> ParseIpv4(const std::string& text) {
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return std::nullopt;
  return ntohl(a.s_addr);
}

std::string Ipv4Text(std::uint32_t value) {
  in_addr a{htonl(value)};
  char buf[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &a, buf, sizeof buf);
  return buf;
}

UniqueFd ListenTcp(std::uint32_t addr, std::uint16_t port, std::string* why) {
  UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) {
    *why = "socket: " + ErrnoText();
    return {};
  }
  int one = 1;
  setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(addr);
  if (bind(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    *why = "bind " + Ipv4Text(addr) + ":" + std::to_string(port) + ": " + ErrnoText();
    return {};
  }
  if (listen(fd.get(), 64) != 0) {
    *why = "listen: " + ErrnoText();
    return {};
  }
  return fd;
}

std::optional<Accepted> AcceptTcp(int listener) {
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  UniqueFd fd(
      accept4(listener, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  sockaddr_in local{};
  socklen_t local_len = sizeof local;
  getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &local_len);
  Accepted a{std::move(fd),
             Ipv4Text(ntohl(peer.sin_addr.s_addr)) + ":" + std::to_string(ntohs(peer.sin_port)),
             ntohl(local.sin_addr.s_addr)};
  return a;
}

UniqueFd ListenUnix(const std::string& path, std::string* why) {
  sockaddr_un sa{};
  // The name must leave room for a terminating zero, which the zeroed sa supplies because the
  // memcpy below copies none.
  if (path.empty() || path.size() >= sizeof sa.sun_path) {
    *why = "control path too long: " + path;
    return {};
  }
  struct stat st {};
  // lstat judges a symbolic link as itself, so a link that points to a socket is refused and not
  // removed.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      *why = path + " exists and is not a socket";
      return {};
    }
    // bind fails on a path that exists, even when no process listens on the old socket any more.
    unlink(path.c_str());
  }
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) {
    *why = "socket: " + ErrnoText();
    return {};
  }
  sa.sun_family = AF_UNIX;
  std::memcpy(sa.sun_path, path.data(), path.size());
  // Whoever can write to the socket can change what the printer answers: owner only.
  mode_t old = umask(0177);
  int rc = bind(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  // The mask belongs to the whole process, so it is put back before rc is looked at, on failure
  // too.
  umask(old);
  if (rc != 0) {
    *why = "bind " + path + ": " + ErrnoText();
    return {};
  }
  if (listen(fd.get(), 8) != 0) {
    *why = "listen " + path + ": " + ErrnoText();
    return {};
  }
  return fd;
}

std::optional<UniqueFd> AcceptUnix(int listener) {
  UniqueFd fd(accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  return fd;
}

long ReadSome(int fd, std::span<std::uint8_t> buf) {
  for (;;) {
    ssize_t n = read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

// May write fewer bytes than given; the caller has to keep track of the rest. MSG_NOSIGNAL exists
// only for send, which works on sockets alone, so other descriptors such as the pty go through
// write.
long SendSome(int fd, std::span<const std::uint8_t> bytes, bool is_socket) {
  for (;;) {
    ssize_t n = is_socket ? send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                          : write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

UniqueFd WakeFd() {
  return UniqueFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
}

void Wake(int fd) {
  const std::uint64_t one = 1;
  // Only fails when the counter is near its 2^64 limit, and then the reader is woken already.
  (void)!write(fd, &one, sizeof one);
}

// One read returns the whole count and sets it to zero, so three Wakes need one Drain. With
// nothing added the read fails at once, because the descriptor is non-blocking.
void Drain(int fd) {
  std::uint64_t count = 0;
  (void)!read(fd, &count, sizeof count);
}

}  // namespace printersim
