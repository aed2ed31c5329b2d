// Real timing of the status monitor: how often it polls, and how soon a change at the printer
// shows. The figures are printed and recorded as test properties.
#include <QTest>
#include <algorithm>
#include <atomic>
#include <iostream>
#include <numeric>
#include <thread>

#include "gtest/gtest.h"
#include "tests/status/status_fixture.h"
#include "tests/support/netns.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/StatusDlg.h"

using namespace tillora;

namespace statustest {
namespace {

using testsim::ControlRequest;
using testsim::SimEvent;
using testsim::SimProcess;
using Ms = std::chrono::duration<double, std::milli>;

struct Summary {
  double min, mean, max;
};

Summary Summarise(const std::vector<double>& v) {
  return {*std::min_element(v.begin(), v.end()),
          std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size()),
          *std::max_element(v.begin(), v.end())};
}

void Report(const char* what, const Summary& s) {
  std::cout << what << ": min " << s.min << " ms, mean " << s.mean << " ms, max " << s.max
            << " ms\n";
  ::testing::Test::RecordProperty(std::string(what) + "_mean_ms", std::to_string(s.mean));
  ::testing::Test::RecordProperty(std::string(what) + "_max_ms", std::to_string(s.max));
}

// Arrival times (ms) of the queries on the status port, from the printer's log.
std::vector<double> QueryArrivals(const SimProcess& sim) {
  std::vector<double> t;
  for (const SimEvent& l : sim.Events())
    if (l.kind == "rx" && l.Get("port") == "4000" && l.Get("hex") == "1B76")
      t.push_back(std::stod(l.Get("t")) * 1000.0);
  return t;
}

TEST(StatusTiming, PollPeriodOverFiftyTicksAndTimeUntilAChangeShows) {
  NETNS_OR_SKIP();
  SimProcess sim(SimArgs({"--status", "14000000"}));
  ASSERT_TRUE(sim.ready()) << sim.failure();
  dk::ScopedRecorder rec;
  CStatusDlg dlg(kLoopback);
  dlg.Create();
  Click(dlg, IDC_STATUS_START);
  ASSERT_TRUE(SpinUntil([&] { return QueryArrivals(sim).size() >= 51; }, std::chrono::seconds(15)));

  const std::vector<double> arrivals = QueryArrivals(sim);
  std::vector<double> periods;
  for (std::size_t i = 1; i <= 50; ++i) periods.push_back(arrivals[i] - arrivals[i - 1]);
  const Summary period = Summarise(periods);
  Report("poll_period", period);
  // Each poll waits 100 ms for its answer plus 1 ms in the receive; the 10 ms timer then fires
  // at once, so polls run back to back.
  // The printer logs each arrival when it gets to read it: one late read makes the next period
  // look short by as much, so single periods get room for that and the mean holds the 101 ms.
  EXPECT_GE(period.min, 85.0);
  EXPECT_GE(period.mean, 99.0);
  EXPECT_LT(period.mean, 150.0);

  // A change shows after the next poll that asks once it is made.
  const struct {
    const char* status;
    Boxes boxes;
  } changes[] = {
      {"7F 80 08 00", {0, 1, 1, 1, 1, 1}}, {"14 00 00 00", {0, 0, 0, 0, 0, 0}},
      {"10 00 00 00", {1, 0, 0, 0, 0, 0}}, {"14 00 00 00", {0, 0, 0, 0, 0, 0}},
      {"7F 80 08 00", {0, 1, 1, 1, 1, 1}}, {"10 00 00 00", {1, 0, 0, 0, 0, 0}},
      {"14 00 00 00", {0, 0, 0, 0, 0, 0}}, {"00 80 08 00", {1, 0, 0, 0, 1, 1}},
  };
  std::vector<double> latencies;
  int phase = 0;
  for (const auto& c : changes) {
    // The change comes from another thread, at a point of the running poll that differs each
    // time: the window's own thread is blocked inside the poll and cannot pick the moment.
    std::atomic<bool> sent{false};
    std::chrono::steady_clock::time_point sentAt;
    std::string answer;
    const auto delay = std::chrono::milliseconds(17 + 29 * (phase++ % 4));
    std::thread changer([&] {
      std::this_thread::sleep_for(delay);
      sentAt = std::chrono::steady_clock::now();
      answer = ControlRequest(sim.controlPath(), std::string("status ") + c.status);
      sent = true;
    });
    const bool shown = SpinUntil([&] { return sent && Checked(dlg) == c.boxes; });
    const auto shownAt = std::chrono::steady_clock::now();
    changer.join();
    ASSERT_EQ(answer, "ok");
    ASSERT_TRUE(shown) << c.status;
    latencies.push_back(Ms(shownAt - sentAt).count());
  }
  const Summary latency = Summarise(latencies);
  Report("change_to_box", latency);
  // At most the rest of the running poll plus one whole poll.
  EXPECT_LT(latency.max, 2 * period.max + 50.0);
  EXPECT_TRUE(rec.records().empty());
}

}  // namespace
}  // namespace statustest
