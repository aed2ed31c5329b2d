#include "bench/sim_load.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/proc_memory.h"
#include "tests/support/sim_process.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

int Connect(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(0x7F000001);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Sends data on a fresh connection, ends it, and waits until the far side has read all of it
// and closed in turn: the seconds from the first byte to the far side's close, or -1.
double SendAll(std::uint16_t port, const std::string& data) {
  const int fd = Connect(port);
  if (fd < 0) return -1;
  const auto start = Clock::now();
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      close(fd);
      return -1;
    }
    sent += static_cast<std::size_t>(n);
  }
  shutdown(fd, SHUT_WR);
  char buf[256];
  while (read(fd, buf, sizeof buf) > 0) {
  }
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  close(fd);
  return s;
}

// The floor: a thread that accepts one connection and reads it to its end, as fast as a socket
// can be read.
class PlainReader {
 public:
  PlainReader() {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(0x7F000001);
    socklen_t len = sizeof sa;
    if (bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        listen(listen_, 4) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
      return;
    port_ = ntohs(sa.sin_port);
    thread_ = std::thread([this] {
      const int c = accept(listen_, nullptr, nullptr);
      if (c < 0) return;
      static char buf[1 << 16];
      while (read(c, buf, sizeof buf) > 0) {
      }
      close(c);
    });
  }
  ~PlainReader() {
    if (thread_.joinable()) thread_.join();
    close(listen_);
  }
  std::uint16_t port() const { return port_; }

 private:
  int listen_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// Receipt text as the print port gets it: initialise, GBK-free ASCII lines, a cut now and then.
std::string Jobs(std::size_t size) {
  std::string s;
  s.reserve(size + 64);
  while (s.size() < size) {
    s += "\x1B@";
    for (int i = 0; i < 20; ++i) s += "Item 0123456789 ......... 12.34\n";
    s += "\x1DV\x42";
    s.push_back('\0');
  }
  s.resize(size);
  return s;
}

}  // namespace

std::vector<Row> MeasureSimLoad(int connections) {
  std::vector<Row> rows;
  {
    testsim::SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off"});
    if (!sim.ready()) {
      return {Missing("virtual printer: bytes recorded per second", sim.failure()),
              Missing("virtual printer: memory after connections", sim.failure())};
    }
    constexpr std::size_t kBytes = 8 << 20;
    const std::string data = Jobs(kBytes);
    // Side by side, twice each; the better of each counts.
    double simS = 1e300, plainS = 1e300;
    for (int i = 0; i < 2; ++i) {
      const double s = SendAll(9100, data);
      if (s > 0) simS = std::min(simS, s);
      PlainReader reader;
      const double p = SendAll(reader.port(), data);
      if (p > 0) plainS = std::min(plainS, p);
    }
    if (simS > 1e299 || plainS > 1e299) {
      rows.push_back(Missing("virtual printer: bytes recorded per second", "a send failed"));
    } else {
      char m[64], a[64];
      std::snprintf(m, sizeof m, "%.1f MB/s", kBytes / simS / 1e6);
      std::snprintf(a, sizeof a, "plain reader %.1f MB/s", kBytes / plainS / 1e6);
      Row r = Figure("virtual printer: bytes recorded per second (8 MiB, logged)", m, a,
                     (kBytes / simS) / (kBytes / plainS));
      r.note = "share of a plain socket reader's rate";
      rows.push_back(r);
    }
  }
  // A fresh printer for the connections, so that the buffers of the long job do not count.
  testsim::SimProcess fresh({"--bind", "127.0.0.1", "--port-config", "off"});
  if (!fresh.ready()) {
    rows.push_back(Missing("virtual printer: memory after connections", fresh.failure()));
    return rows;
  }
  const double before = RssKib(fresh.pid());
  int failed = 0;
  for (int i = 0; i < connections; ++i) {
    if (SendAll(9100, "\x1B@Hello\n") < 0) ++failed;
  }
  const double after = RssKib(fresh.pid());
  if (failed || before <= 0 || after <= 0) {
    rows.push_back(Missing("virtual printer: memory after connections",
                           std::to_string(failed) + " connections failed"));
  } else {
    Row r = Figure("virtual printer: memory after " + std::to_string(connections) + " connections",
                   Kib(after), "at start " + Kib(before), after / before);
    r.note = "growth";
    rows.push_back(r);
  }
  return rows;
}

}  // namespace bench
