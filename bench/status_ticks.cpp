/*
 * Runs the status dialog's monitor in this process against a virtual printer and works out its
 * tick periods from the moments its 100 ms waits begin, as noted by a clock put in place of the
 * platform's. Blocks of monitor ticks alternate with blocks of plain polls on a separate
 * connection until enough periods are collected. CPU and wall time are summed over the monitor's
 * blocks alone. Any failure replaces all four result rows with Missing rows.
 */
#include "bench/status_ticks.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <string>
#include <thread>

#include "dialogkit/messagebox.h"
#include "platform/clock.h"
#include "tests/support/sim_process.h"
#include "tillora/protocol/Status.h"
#include "tillora/shell/StatusDlg.h"

using namespace tillora;

namespace bench {
namespace {

using Steady = std::chrono::steady_clock;

// The real clock, noting when each 100 ms reply wait of a tick begins: one per tick.
class TickClock : public platform::RealClock {
 public:
  // The length of the wait is the only mark of a tick: if the monitor's reply wait changes from
  // 100 ms, this test must change with it, or no starts are noted. starts has no lock, so its
  // writer and readers belong on one thread.
  void Sleep(unsigned ms) override {
    if (ms == 100) starts.push_back(Steady::now());
    platform::RealClock::Sleep(ms);
  }
  std::vector<Steady::time_point> starts;
};

// User plus system time of the whole process, all threads included; only the difference between
// two calls is used.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One poll as a plain program makes it, on its own connection to the status port: send the
// query, the same two waits, one receive. Its period is the floor of a tick on this machine now.
double PlainPollMs(int fd) {
  const auto start = Steady::now();
  // Neither call may block, and their results are ignored: a late or missing reply neither
  // lengthens the poll nor fails it.
  send(fd, kStatusQuery.data(), kStatusQuery.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  char reply[64];
  recv(fd, reply, sizeof reply, MSG_DONTWAIT);
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

int ConnectStatusPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(4000);
  sa.sin_addr.s_addr = htonl(0x7F000001);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

}  // namespace

std::vector<Row> MeasureStatusTicks(int ticks) {
  const std::string n = std::to_string(ticks);
  const auto missing = [](const std::string& why) {
    return std::vector<Row>{Missing("status tick period, mean", why),
                            Missing("status tick period, p99", why),
                            Missing("status tick period against a plain poll loop", why),
                            Missing("status monitor CPU", why)};
  };
  testsim::SimProcess sim({"--bind", "127.0.0.1"});
  if (!sim.ready()) return missing("virtual printer: " + sim.failure());
  const int plainFd = ConnectStatusPort();
  if (plainFd < 0) return missing("cannot reach the status port");

  dk::ScopedRecorder boxes;
  TickClock clock;
  // Set before the dialog exists, so its waits go through this clock. The clock is declared first
  // and so outlives the dialog.
  platform::SetClock(&clock);
  CStatusDlg dlg(0x7F000001);
  dlg.Create();
  // In blocks, the monitor's ticks and the plain loop's polls in turn: the machine's load falls on
  // both alike.
  constexpr int kBlock = 20;
  std::vector<double> periods, plain;
  double cpu = 0, wall = 0;
  std::string why;
  while (static_cast<int>(periods.size()) < ticks && why.empty()) {
    // Starting afresh keeps the gap between blocks, when the plain polls run, from being counted
    // as a period.
    clock.starts.clear();
    dlg.OnStartMonitor();
    const double cpu0 = CpuSeconds();
    const auto wall0 = Steady::now();
    // 20 * 300 + 3000 gives 9 s for 21 waits that should take little over 2 s, so only a stalled
    // monitor runs into it.
    const auto deadline = wall0 + std::chrono::milliseconds(kBlock * 300 + 3000);
    // One wait more than periods: the periods lie between them.
    while (clock.starts.size() < kBlock + 1 && Steady::now() < deadline)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    cpu += CpuSeconds() - cpu0;
    wall += std::chrono::duration<double>(Steady::now() - wall0).count();
    dlg.OnStopMonitor();
    if (clock.starts.size() < kBlock + 1) why = "the monitor stopped polling";
    if (!boxes.records().empty()) why = "a message box: " + boxes.records()[0].text;
    for (std::size_t i = 1; i < clock.starts.size(); ++i)
      periods.push_back(
          std::chrono::duration<double, std::milli>(clock.starts[i] - clock.starts[i - 1]).count());
    for (int i = 0; i < kBlock; ++i) plain.push_back(PlainPollMs(plainFd));
  }
  // The clock is a local object, so it is taken out before either return below.
  platform::SetClock(nullptr);
  close(plainFd);
  if (!why.empty()) return missing(why);

  // Whole blocks can overshoot: for 50 ticks, three blocks give at least 60 periods, and the extra
  // ones are cut here.
  periods.resize(static_cast<std::size_t>(ticks));
  const double mean = Mean(periods);
  const double p99 = Percentile(periods, 99);
  const double plainMean = Mean(plain);
  std::vector<Row> rows;
  // 101 is the sum of a tick's two waits in ms, so the limit of 1.01 allows a mean of up to 102.01
  // ms.
  rows.push_back(
      Ratio("status tick period, mean of " + n, Ms(mean), "100 + 1 ms", mean / 101, 1.01));
  rows.push_back(Ratio("status tick period, p99 of " + n, Ms(p99), "100 + 1 ms", p99 / 101, 1.05));
  rows.push_back(Ratio("status tick period, mean, against a plain poll loop", Ms(mean),
                       "plain loop " + Ms(plainMean) + ", p99 " + Ms(Percentile(plain, 99)),
                       mean / plainMean, 1.01));
  char buf[64];
  // The share of one core times the 60000 ms in a minute: 0.02 s of CPU over 2 s is 0.01, or 600
  // ms.
  std::snprintf(buf, sizeof buf, "%.0f ms CPU/min", cpu / wall * 60000);
  Row r = Figure("status monitor CPU use while polling", buf, "one core (60 s/min)", cpu / wall);
  r.note = "share of one core";
  rows.push_back(r);
  return rows;
}

}  // namespace bench
