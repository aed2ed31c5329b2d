#include "bench/sim_load.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "bench/proc_memory.h"
#include "tests/support/sim_process.h"
#include "tools/printer-sim/paper/escpos_interpreter.h"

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

// The interpreter alone on the same bytes, in this process: the seconds it takes.
double InterpretOnly(const std::string& data) {
  const auto start = Clock::now();
  paper::Interpreter interpreter(paper::PrinterSettings{});
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  // In the slices the connection hands over (a read of 64 KiB in 4 KiB pieces), into one kept
  // vector, as the printer does.
  constexpr std::size_t kSlice = 4096;
  std::size_t items = 0;
  std::vector<paper::Item> out;
  for (std::size_t at = 0; at < data.size(); at += kSlice) {
    interpreter.FeedInto(
        std::span<const std::uint8_t>(bytes + at, std::min(kSlice, data.size() - at)), out);
    items += out.size();
  }
  items += interpreter.Finish().size();
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  return items > 0 ? s : -1;
}

// The better of two sends to the printer's print port, in seconds (or -1).
double BestSend(const std::string& data) {
  double best = 1e300;
  for (int i = 0; i < 2; ++i) {
    const double s = SendAll(9100, data);
    if (s > 0) best = std::min(best, s);
  }
  return best > 1e299 ? -1 : best;
}

std::string Rate(double bytes, double seconds) {
  char m[64];
  std::snprintf(m, sizeof m, "%.1f MB/s", bytes / seconds / 1e6);
  return m;
}

constexpr double kLineRate = 125e6;  // gigabit Ethernet, bytes per second

Row AtLeastLineRate(std::string figure, double bytes, double seconds, std::string against,
                    double ratio) {
  Row r = Figure(std::move(figure), Rate(bytes, seconds), std::move(against), ratio);
  r.target = ">= 125 MB/s";
  r.met = bytes / seconds >= kLineRate;
  return r;
}

// While a 10 000-line receipt is drawn, DLE EOT 1 on another connection: the answer times.
std::vector<Row> MeasureStatusDuringDrawing() {
  const char* figure = "virtual printer: status answer while a 10 000-line receipt is drawn";
  testsim::SimProcess sim(
      {"--bind", "127.0.0.1", "--port-config", "off", "--paper", "{dir}/paper"});
  if (!sim.ready()) return {Missing(figure, sim.failure())};
  std::string receipt = "\x1B@";
  for (int i = 0; i < 10000; ++i) {
    receipt += "Line " + std::to_string(100000 + i) + " ....................... 12.34\n";
  }
  receipt += "\x1DV\x42";
  receipt.push_back('\0');
  const int job = Connect(9100);
  const int query = Connect(9100);
  if (job < 0 || query < 0) {
    if (job >= 0) close(job);
    if (query >= 0) close(query);
    return {Missing(figure, "no connection")};
  }
  std::size_t sent = 0;
  while (sent < receipt.size()) {
    const ssize_t n = send(job, receipt.data() + sent, receipt.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  const auto drawn = [](const testsim::SimEvent& l) {
    return l.kind == "paper" && l.Get("end") == "cut";
  };
  std::vector<double> ms;
  bool failed = sent != receipt.size() ||
                !sim.WaitFor([](const testsim::SimEvent& l) { return l.kind == "cut"; },
                             testsim::Millis(60000));
  while (!failed && sim.Count(drawn) == 0 && ms.size() < 500) {
    const auto start = Clock::now();
    const char ask[] = {0x10, 0x04, 0x01};
    char answer = 0;
    if (send(query, ask, sizeof ask, MSG_NOSIGNAL) != 3 || read(query, &answer, 1) != 1) {
      failed = true;
      break;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  const bool drew = sim.WaitFor(drawn, testsim::Millis(120000)).has_value();
  close(job);
  close(query);
  if (failed || !drew) return {Missing(figure, "the receipt or a status answer did not come")};
  if (ms.empty()) return {Missing(figure, "drawn before a request could be made")};
  const double worst = *std::max_element(ms.begin(), ms.end());
  Row r = Ratio(std::string(figure) + ", worst of " + std::to_string(ms.size()), Ms(worst),
                "median " + Ms(Median(ms)) + "; limit 10 ms", worst / 10.0, 1.0);
  r.target = "<= 10 ms";
  return {r};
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
    const double simS = BestSend(data);
    double plainS = 1e300;
    for (int i = 0; i < 2; ++i) {
      PlainReader reader;
      const double p = SendAll(reader.port(), data);
      if (p > 0) plainS = std::min(plainS, p);
    }
    double interpS = 1e300;
    for (int i = 0; i < 2; ++i) {
      const double s = InterpretOnly(data);
      if (s > 0) interpS = std::min(interpS, s);
    }
    if (simS < 0 || plainS > 1e299) {
      rows.push_back(Missing("virtual printer: bytes recorded per second", "a send failed"));
    } else {
      Row r = AtLeastLineRate("virtual printer: received, logged and interpreted (8 MiB)", kBytes,
                              simS, "plain reader " + Rate(kBytes, plainS), plainS / simS);
      r.note = "ratio: share of a plain socket reader's rate";
      r.ratio = (kBytes / simS) / (kBytes / plainS);
      rows.push_back(r);
      // The split: what the interpreter takes of it, and what is left for receiving and logging.
      Row i = AtLeastLineRate("virtual printer: interpreter alone, in process (8 MiB)", kBytes,
                              interpS, "whole chain " + Rate(kBytes, simS), simS / interpS);
      i.note = "ratio: share of the whole chain's time";
      i.ratio = interpS / simS;
      rows.push_back(i);
      // Four times the bytes should take four times as long: the cost per byte, set side by side.
      const std::string big = Jobs(4 * kBytes);
      const double bigS = BestSend(big);
      if (bigS > 0) {
        Row lin = Ratio("virtual printer: time per byte, 32 MiB against 8 MiB",
                        PerByte(bigS / (4.0 * kBytes) * 1e9), PerByte(simS / kBytes * 1e9),
                        (bigS / (4.0 * kBytes)) / (simS / kBytes), 1.25);
        lin.note = "linear cost keeps it near 1";
        rows.push_back(lin);
      }
    }
  }
  {
    // The receiving side alone: the same bytes received, logged and scanned for status requests,
    // with the interpreter left out.
    testsim::SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off", "--record-only"});
    const char* figure = "virtual printer: received and logged, no interpreter (8 MiB)";
    constexpr std::size_t kBytes = 8 << 20;
    const double s = sim.ready() ? BestSend(Jobs(kBytes)) : -1;
    if (s < 0) {
      rows.push_back(Missing(figure, sim.ready() ? "a send failed" : sim.failure()));
    } else {
      PlainReader reader;
      const double p = SendAll(reader.port(), Jobs(kBytes));
      Row r = AtLeastLineRate(figure, kBytes, s, "plain reader " + Rate(kBytes, p), p / s);
      r.note = "ratio: share of a plain socket reader's rate";
      rows.push_back(r);
    }
  }
  for (const Row& r : MeasureStatusDuringDrawing()) rows.push_back(r);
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
