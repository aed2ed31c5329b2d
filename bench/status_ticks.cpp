#include "bench/status_ticks.h"

#include <sys/resource.h>

#include <QCoreApplication>
#include <chrono>
#include <string>

#include "dialogkit/messagebox.h"
#include "platform/clock.h"
#include "tests/support/sim_process.h"
#include "tillora/status/StatusDlg.h"

namespace bench {
namespace {

using Steady = std::chrono::steady_clock;

// The real clock, noting when each 100 ms reply wait of a tick begins: one per tick.
class TickClock : public platform::RealClock {
 public:
  void Sleep(unsigned ms) override {
    if (ms == 100) starts.push_back(Steady::now());
    platform::RealClock::Sleep(ms);
  }
  std::vector<Steady::time_point> starts;
};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

std::vector<Row> MeasureStatusTicks(int ticks) {
  const std::string n = std::to_string(ticks);
  testsim::SimProcess sim({"--bind", "127.0.0.1"});
  if (!sim.ready()) {
    return {Missing("status tick period, mean", "virtual printer: " + sim.failure()),
            Missing("status tick period, p99", "virtual printer: " + sim.failure()),
            Missing("status monitor CPU", "virtual printer: " + sim.failure())};
  }
  dk::ScopedRecorder boxes;
  TickClock clock;
  platform::SetClock(&clock);
  CStatusDlg dlg(0x7F000001);
  dlg.Create();
  dlg.OnStartMonitor();
  const double cpu0 = CpuSeconds();
  const auto wall0 = Steady::now();
  const auto deadline = wall0 + std::chrono::milliseconds(ticks * 300 + 5000);
  // One more wait than ticks: the periods lie between them.
  while (clock.starts.size() < static_cast<std::size_t>(ticks) + 2 && Steady::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const double cpu = CpuSeconds() - cpu0;
  const double wall = std::chrono::duration<double>(Steady::now() - wall0).count();
  dlg.OnStopMonitor();
  platform::SetClock(nullptr);

  std::vector<double> periods;
  // The first wait began before the CPU count did; the periods start with the second.
  for (std::size_t i = 2; i < clock.starts.size(); ++i)
    periods.push_back(
        std::chrono::duration<double, std::milli>(clock.starts[i] - clock.starts[i - 1]).count());
  if (periods.size() < static_cast<std::size_t>(ticks) || !boxes.records().empty()) {
    const std::string why = boxes.records().empty()
                                ? "only " + std::to_string(periods.size()) + " ticks in time"
                                : "a message box: " + boxes.records()[0].text;
    return {Missing("status tick period, mean", why), Missing("status tick period, p99", why),
            Missing("status monitor CPU", why)};
  }
  periods.resize(static_cast<std::size_t>(ticks));
  const double mean = Mean(periods);
  const double p99 = Percentile(periods, 99);
  std::vector<Row> rows;
  rows.push_back(
      Ratio("status tick period, mean of " + n, Ms(mean), "100 + 1 ms", mean / 101, 1.01));
  rows.push_back(Ratio("status tick period, p99 of " + n, Ms(p99), "100 + 1 ms", p99 / 101, 1.05));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f ms CPU/min", cpu / wall * 60000);
  Row r = Figure("status monitor CPU use while polling", buf, "one core (60 s/min)", cpu / wall);
  r.note = "share of one core";
  rows.push_back(r);
  return rows;
}

}  // namespace bench
