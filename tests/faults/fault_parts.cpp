/*
 * Plays the failing side of a connection or device with real sockets, threads and a forked
 * process. Constructors do the setup and report failure through ok() or an unset handle rather
 * than by throwing. Whatever a part started is ended by its destructor, which joins the thread or
 * reaps the child, so each part must stay alive for as long as its fault is wanted.
 */
#include "tests/faults/fault_parts.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace faulttest {
namespace {

sockaddr_in Address(const char* address, std::uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  inet_pton(AF_INET, address, &sa.sin_addr);
  return sa;
}

// Any failure after socket() resets the descriptor, so callers need only test valid().
platform::UniqueFd ListenOn(const char* address, std::uint16_t port, int backlog) {
  platform::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return fd;
  int one = 1;
  setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const sockaddr_in sa = Address(address, port);
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
      listen(fd.get(), backlog) != 0)
    fd.reset();
  return fd;
}

}  // namespace

FullBacklogListener::FullBacklogListener(const char* address, std::uint16_t port)
    : listener_(ListenOn(address, port, 0)) {
  if (!listener_.valid()) return;
  // With a queue of length 0 the kernel keeps one finished handshake; a second attempt then
  // finds it full. Fill it until an attempt no longer completes within a moment.
  for (int i = 0; i < 4; ++i) {
    platform::UniqueFd c(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const sockaddr_in sa = Address(address, port);
    connect(c.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    // The non-blocking connect returns at once; writability within 200 ms means that the handshake
    // ended.
    pollfd p{c.get(), POLLOUT, 0};
    const bool done = poll(&p, 1, 200) == 1;
    // Kept open even when it hangs, since closing a finished connection could free its place in
    // the queue.
    queued_.push_back(std::move(c));
    if (!done) {
      ok_ = true;  // this one hangs: the queue is full
      return;
    }
  }
}

ResettingPeer::ResettingPeer(const char* address, std::uint16_t port, std::size_t after)
    : listener_(ListenOn(address, port, 4)) {
  if (!listener_.valid()) return;
  thread_ = std::thread([this, after] {
    pollfd p{listener_.get(), POLLIN, 0};
    // The time limits on both polls keep Join() from waiting forever on a client that never
    // connects or falls silent.
    if (poll(&p, 1, 5000) != 1) return;
    platform::UniqueFd conn(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!conn.valid()) return;
    char buf[16384];
    while (received_ < after) {
      pollfd q{conn.get(), POLLIN, 0};
      if (poll(&q, 1, 5000) != 1) break;
      // Never reads past the limit: with after = 20000 and a full first read of 16384, the next
      // asks for at most 3616.
      const std::size_t want = std::min(sizeof buf, after - received_);
      const ssize_t n = recv(conn.get(), buf, want, 0);
      if (n <= 0) break;
      received_ += static_cast<std::size_t>(n);
    }
    // Closing with a zero linger time sends RST instead of FIN.
    linger l{1, 0};
    setsockopt(conn.get(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
  });
}

ResettingPeer::~ResettingPeer() {
  Join();
}

void ResettingPeer::Join() {
  if (thread_.joinable()) thread_.join();
}

HeldByAnotherProcess::HeldByAnotherProcess(const std::string& path) {
  int ready[2];
  int release[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return;
  if (pipe2(release, O_CLOEXEC) != 0) {
    close(ready[0]);
    close(ready[1]);
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    close(ready[0]);
    // The child must drop its own copy of the write end, or its read below would never see end of
    // file.
    close(release[1]);
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // LOCK_NB makes a lock held elsewhere report 0 instead of blocking the child and, with it, the
    // parent's read.
    char ok = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
    if (ok && isatty(fd)) ioctl(fd, TIOCEXCL);
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    char c;
    while (read(release[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  // With this copy closed, a child that dies before reporting gives the parent end of file, not a
  // hang.
  close(ready[1]);
  close(release[0]);
  release_ = platform::UniqueFd(release[1]);
  char ok = 0;
  const bool told = pid > 0 && read(ready[0], &ok, 1) == 1;
  close(ready[0]);
  pid_ = pid;
  if (!told || ok != 1) End();
}

HeldByAnotherProcess::~HeldByAnotherProcess() {
  End();
}

void HeldByAnotherProcess::End() {
  // Must come before waitpid: the child exits only once this pipe closes. Setting pid_ to -1 makes
  // a second call harmless.
  release_.reset();
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
}

// The thread owns the callable, but whatever that refers to must outlive the join.
LaterOnAnotherThread::LaterOnAnotherThread(int delayMs, std::function<void()> action)
    : thread_([delayMs, action = std::move(action)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        action();
      }) {}

}  // namespace faulttest
