/*
 * Forks a child that turns itself into nobody with one capability and executes the program, while
 * the parent gathers its output through a pipe until end of file or the deadline, then reaps it.
 * Setup failures inside the child travel through the same pipe as text, with exit status 127. A
 * failed pipe or fork returns the default result, status -1 and no output.
 */
#include "run_as_nobody.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace testnet {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

[[noreturn]] void die(const char* what) {
  const std::string line = std::string("run as nobody: ") + what + ": " + std::strerror(errno);
  (void)!write(STDERR_FILENO, line.data(), line.size());
  // _exit skips the exit handlers and stdio buffers that the fork copied from the test process.
  _exit(127);
}

[[noreturn]] void Child(int out, const std::vector<std::string>& argv,
                        const std::vector<std::string>& env) {
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  // Leaving user 0 would otherwise clear the permitted set, and capset below could not take
  // CAP_NET_ADMIN back. The groups change before the user, as nobody has no right to change them.
  if (prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0) die("keeping capabilities");
  if (setgroups(0, nullptr) != 0) die("setgroups");
  if (setresgid(kNogroup, kNogroup, kNogroup) != 0) die("setresgid");
  if (setresuid(kNobody, kNobody, kNobody) != 0) die("setresuid");
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  // CAP_NET_ADMIN is 12, so it lands in word 0 as bit 0x1000; all other bits stay zero, which
  // drops the other capabilities. Raising it as ambient needs it both permitted and inheritable.
  const unsigned bit = 1u << (CAP_NET_ADMIN % 32);
  data[CAP_NET_ADMIN / 32].effective = bit;
  data[CAP_NET_ADMIN / 32].permitted = bit;
  data[CAP_NET_ADMIN / 32].inheritable = bit;
  if (syscall(SYS_capset, &header, data) != 0) die("capset");
  if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_NET_ADMIN, 0, 0) != 0) die("ambient");
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> vars;
  for (const auto& e : env) vars.push_back(const_cast<char*>(e.c_str()));
  vars.push_back(nullptr);
  execve(args[0], args.data(), vars.data());
  die("execve");
}

}  // namespace

NobodyRun RunAsNobodyWithNetAdmin(const std::vector<std::string>& argv,
                                  const std::vector<std::string>& env, int timeoutMs) {
  NobodyRun run;
  if (argv.empty()) return run;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return run;
  }
  if (pid == 0) Child(fds[1], argv, env);
  // While the parent held a write end, read would never report end of file.
  close(fds[1]);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buf[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          until - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      run.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int rc = poll(&p, 1, static_cast<int>(left));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) continue;
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.output.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!run.timedOut && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

}  // namespace testnet
