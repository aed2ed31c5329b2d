#include "tillora/hostnet/HostAdapterGiveBack.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/net_helper_client.h"
#include "tillora/hostnet/HostAdapterLogic.h"

namespace tillora {

namespace giveback {
namespace {

std::vector<Held>& Records() {
  static std::vector<Held> records;
  return records;
}
bool g_accepting = true;
bool g_refusing = false;
std::atomic<void (*)(int)> g_beforeEnding{nullptr};

bool Same(const Held& a, const Held& b) {
  return a.ifindex == b.ifindex && a.address == b.address && a.prefixLength == b.prefixLength;
}

volatile sig_atomic_t g_endingStatus = 0;

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kEndingSignals) sigaddset(&set, sig);
  return set;
}

[[noreturn]] void GiveBackAndEnd(int sig) {
  // Held until the process is gone: the user-interface thread can add nothing after this.
  Lock().lock();
  g_accepting = false;
  {
    // Opened only when an address was added directly: ending a program that added none loads
    // nothing.
    std::optional<platform::Netlink> nl;
    for (const Held& h : Records()) {
      if (h.helper.empty()) {
        if (!nl) nl.emplace();
        nl->DeleteIpv4Address(h.ifindex, h.address, h.prefixLength,
                              hostadapter::TemporaryLabel(h.ifname, getpid()), nullptr);
      } else {
        const auto& a = h.address;
        platform::NetHelperClient(h.helper).Run(
            {"remove", h.ifname,
             std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
                 std::to_string(a[3]) + "/" + std::to_string(h.prefixLength)},
            nullptr);
      }
    }
  }
  Records().clear();
  EndBySignal(sig, g_beforeEnding.load());
}

}  // namespace

void EndWithinASecond(int sig) {
  g_endingStatus = 128 + sig;
  struct sigaction bound {};
  bound.sa_handler = [](int) { _exit(g_endingStatus); };
  sigaction(SIGALRM, &bound, nullptr);
  alarm(1);
}

void EndBySignal(int sig, void (*say)(int signal)) {
  // The front-end's words go to an output that nobody may be reading (a full pipe, a stopped
  // pager), where a write, or the lock of a write already waiting there, never returns: a second
  // later the process ends all the same, with the status the signal gives.
  if (say) {
    EndWithinASecond(sig);
    say(sig);
    alarm(0);
  }
  // End as the signal's default would have: the parent sees which signal it was.
  signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
  _exit(128 + sig);
}

std::mutex& Lock() {
  static std::mutex mutex;
  return mutex;
}

bool Accepting() {
  return g_accepting && !g_refusing;
}

const char* WhyNotAccepting() {
  return g_refusing ? "this command takes no temporary address" : "the program is ending";
}

void RefuseAdding() {
  std::lock_guard<std::mutex> lock(Lock());
  g_refusing = true;
}

void Record(const Held& held) {
  Records().push_back(held);
}

void Forget(const Held& held) {
  auto& r = Records();
  r.erase(std::remove_if(r.begin(), r.end(), [&](const Held& h) { return Same(h, held); }),
          r.end());
}

void SetBeforeEnding(void (*beforeEnding)(int signal)) {
  g_beforeEnding.store(beforeEnding);
}

bool StartGiveBackOnSignals(std::string* error) {
  const sigset_t set = EndingSignals();
  if (int rc = pthread_sigmask(SIG_BLOCK, &set, nullptr); rc != 0) {
    if (error) *error = std::string("blocking the ending signals: ") + std::strerror(rc);
    return false;
  }
  std::thread([set] {
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
    GiveBackAndEnd(sig);
  }).detach();
  return true;
}

}  // namespace giveback

}  // namespace tillora
