#include "platform/net_helper_client.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/capability.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

// The kernel's EPERM in the words libnl and the C library give it; the helper runs with an empty
// environment, so in the C locale.
constexpr const char* kNotPermitted = "Operation not permitted";

long long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

bool NetHelperClient::usable(std::string* why) const {
  return ExecGainsCapability(path_, CAP_NET_ADMIN, why);
}

bool NetHelperClient::Run(const std::vector<std::string>& args, std::string* error,
                          bool* refused) const {
  if (refused) *refused = false;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  UniqueFd readEnd(fds[0]);
  UniqueFd writeEnd(fds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The caller's thread may block the ending signals (they go to the thread that gives
  // temporary addresses back); the helper must not inherit that, nor ignored signals.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> all_args{path_};
  all_args.insert(all_args.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all_args) argv.push_back(a.data());
  argv.push_back(nullptr);
  char* envp[] = {nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, path_.c_str(), &actions, &attr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return fail("starting " + path_ + ": " + std::strerror(rc));
  writeEnd.reset();

  std::string out;
  bool late = false;
  const long long deadline = NowMs() + timeoutMs_;
  for (;;) {
    const long long left = deadline - NowMs();
    if (left <= 0) {
      late = true;
      break;
    }
    pollfd p{readEnd.get(), POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) continue;  // the deadline check above ends the wait
    char buf[512];
    const ssize_t n = read(readEnd.get(), buf, sizeof buf);
    if (n > 0) {
      // The answer is one short line: a helper that writes on and on is not answering.
      if (out.size() < 64 * 1024) out.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  // A helper that closed its output may still not end: the same deadline holds for its exit.
  if (late) kill(pid, SIGKILL);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, late ? 0 : WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (done != 0) continue;
    if (NowMs() >= deadline) {
      late = true;
      kill(pid, SIGKILL);
    } else {
      usleep(2000);
    }
  }
  if (late) {
    return fail(path_ + " gave no answer within " + std::to_string(timeoutMs_) +
                " ms and was ended");
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && out == "ok") return true;
  if (out.rfind("error: ", 0) == 0) {
    if (refused && out.find(kNotPermitted) != std::string::npos) *refused = true;
    return fail(out.substr(7));
  }
  return fail(path_ + " gave no answer" + (out.empty() ? std::string() : ": " + out));
}

}  // namespace platform
