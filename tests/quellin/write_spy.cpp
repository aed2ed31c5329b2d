/*
 * The linker routes each write call to __wrap_write, which compares the descriptor's device number
 * with the one WatchWrites stored, makes the real call, and then appends the bytes and the result
 * to g_calls. TakeWrites moves that list out under the mutex. StopWrites only lowers the flag, so
 * calls already recorded can still be taken afterwards.
 */
#include "tests/quellin/write_spy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

extern "C" ssize_t __real_write(int fd, const void* buf, size_t count);

namespace spy {
namespace {

std::atomic<bool> g_on{false};
dev_t g_device = 0;
std::mutex g_mutex;
std::vector<WriteCall> g_calls;

}  // namespace

bool WatchWrites(const char* path) {
  struct stat st {};
  if (stat(path, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_device = st.st_rdev;
  g_calls.clear();
  g_on = true;
  return true;
}

void StopWrites() {
  g_on = false;
}

std::vector<WriteCall> TakeWrites() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::exchange(g_calls, {});
}

}  // namespace spy

extern "C" ssize_t __wrap_write(int fd, const void* buf, size_t count) {
  bool watched = false;
  if (spy::g_on) {
    struct stat st {};
    watched = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == spy::g_device;
  }
  const ssize_t result = __real_write(fd, buf, count);
  // Locking and growing the list may change errno, so the real write's value is kept for the
  // caller.
  const int savedErrno = errno;
  if (watched) {
    const auto* p = static_cast<const std::uint8_t*>(buf);
    std::lock_guard<std::mutex> lock(spy::g_mutex);
    spy::g_calls.push_back({std::vector<std::uint8_t>(p, p + count), result});
  }
  errno = savedErrno;
  return result;
}
