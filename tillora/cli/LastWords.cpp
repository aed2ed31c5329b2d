#include "tillora/cli/LastWords.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "platform/clock.h"
#include "tillora/cli/CliMessages.h"
#include "tillora/cli/Interrupt.h"
#include "tillora/hostnet/HostAdapterGiveBack.h"

namespace tillora::cli {

namespace {

using giveback::kEndingSignals;

// The words for one signal. A line is whole in head; an object is split where its milliseconds
// go, which only the moment of the signal knows.
struct Words {
  std::string head;
  std::string tail;
};

// Made once, before the handlers exist; read only by them afterwards.
std::array<Words, kEndingSignals.size()> g_words;
bool g_json = false;

int IndexOf(int sig) {
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
    if (kEndingSignals[i] == sig) return static_cast<int>(i);
  return -1;
}

// The milliseconds are rendered by the JSON library like every number of the object; a value
// no other field of a single command's object can hold marks where they stand.
constexpr std::int64_t kMark = std::numeric_limits<std::int64_t>::max();

bool MakeWords(Verb verb, bool json, std::string* why) {
  const std::string mark = std::to_string(kMark);
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    const int sig = kEndingSignals[i];
    Words& w = g_words[i];
    if (!json) {
      w.head = LineOf(InterruptedResult(verb, sig, 0).told.back()) + "\n";
      w.tail.clear();
      continue;
    }
    const std::string object = InterruptedJson(verb, sig, kMark).dump() + "\n";
    const std::size_t at = object.find(mark);
    if (at == std::string::npos || object.find(mark, at + 1) != std::string::npos) {
      if (why) *why = "the interrupted command's object has no single place for its time";
      return false;
    }
    w.head = object.substr(0, at);
    w.tail = object.substr(at + mark.size());
  }
  g_json = json;
  return true;
}

// Only calls that are safe in a signal handler from here on.
void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

void Say(int sig) {
  std::uint64_t start = 0;
  const int i = IndexOf(sig);
  if (i < 0 || !CommandRunningSince(&start)) return;
  const Words& w = g_words[static_cast<std::size_t>(i)];
  const int fd = g_json ? STDOUT_FILENO : STDERR_FILENO;
  WriteAll(fd, w.head.data(), w.head.size());
  if (!g_json) return;
  char digits[24];
  const auto elapsed = static_cast<std::int64_t>(platform::CurrentClock().MonotonicMs() - start);
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, elapsed);
  WriteAll(fd, digits, ec == std::errc() ? static_cast<std::size_t>(end - digits) : 0);
  WriteAll(fd, w.tail.data(), w.tail.size());
}

void OnEndingSignal(int sig) {
  if (Writing()) {
    // A line is being written, perhaps to an output nobody reads: the words come once it is
    // whole, and within a second the process ends all the same.
    giveback::EndWithinASecond(sig);
    RaiseAfterWriting(sig);
    return;
  }
  giveback::EndBySignal(sig, &Say);
}

}  // namespace

bool TellInterruptedOnSignals(Verb verb, bool json, std::string* why) {
  if (!MakeWords(verb, json, why)) return false;
  struct sigaction action {};
  action.sa_handler = &OnEndingSignal;
  // A write the handler lets finish goes on where it was, not cut short.
  action.sa_flags = SA_RESTART;
  // While one ending signal is told, the others wait: the process ends with the first.
  sigemptyset(&action.sa_mask);
  for (int sig : kEndingSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kEndingSignals) {
    if (sigaction(sig, &action, nullptr) != 0) {
      if (why) *why = std::string("sigaction: ") + std::strerror(errno);
      for (int undo : kEndingSignals) signal(undo, SIG_DFL);
      return false;
    }
  }
  return true;
}

}  // namespace tillora::cli
