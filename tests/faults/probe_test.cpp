// The probe the fault matrix relies on sees each kind of thing a command could leave behind, and
// sees nothing when nothing was left.
#include <sys/timerfd.h>
#include <unistd.h>

#include <QTimer>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "platform/unique_fd.h"
#include "tests/faults/process_probe.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"

namespace {

using faulttest::LeftBehind;
using faulttest::TakeSnapshot;

bool Mentions(const std::vector<std::string>& left, const std::string& what) {
  for (const std::string& l : left)
    if (l.find(what) != std::string::npos) return true;
  return false;
}

TEST(Probe, SeesEveryKindOfLeftoverAndNothingWhenThereIsNone) {
  NETNS_OR_SKIP();
  ASSERT_TRUE(faulttest::ObjectTrackingActive());
  const auto before = TakeSnapshot();
  EXPECT_TRUE(LeftBehind(before, TakeSnapshot()).empty());

  {
    platform::UniqueFd pipeEnd(dup(STDIN_FILENO));
    const auto left = LeftBehind(before, TakeSnapshot());
    EXPECT_TRUE(Mentions(left, "descriptor " + std::to_string(pipeEnd.get())));
  }
  {
    platform::UniqueFd timer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC));
    ASSERT_TRUE(timer.valid());
    EXPECT_TRUE(Mentions(LeftBehind(before, TakeSnapshot()), "timerfds"));
  }
  {
    // An object that nothing owns, and a timer of an object that no widget reaches.
    auto* stray = new QObject;
    EXPECT_TRUE(Mentions(LeftBehind(before, TakeSnapshot()), "QObjects"));
    stray->deleteLater();  // the snapshot lets deferred deletions happen
  }
  {
    QTimer orphan;
    orphan.start(1000);
    EXPECT_TRUE(Mentions(LeftBehind(before, TakeSnapshot()), "Qt timers"));
  }
  {
    std::atomic<bool> stop = false;
    std::thread worker([&] {
      while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    EXPECT_TRUE(Mentions(LeftBehind(before, TakeSnapshot()), "threads"));
    stop = true;
    worker.join();
  }
  ASSERT_TRUE(testnet::Ip({"addr", "add", "192.0.2.7/32", "dev", "lo"}));
  EXPECT_TRUE(Mentions(LeftBehind(before, TakeSnapshot()), "network configuration"));
  ASSERT_TRUE(testnet::Ip({"addr", "del", "192.0.2.7/32", "dev", "lo"}));

  // Everything taken back: clean again.
  const auto left = LeftBehind(before, TakeSnapshot());
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
