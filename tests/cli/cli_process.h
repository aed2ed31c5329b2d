// tillora-cli as a child of a test: run to its end with a given standard input, or started and
// signalled in the middle; its exit status (128 + the signal when a signal ended it), standard
// output and standard error.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

// POSIX leaves this declaration to the program. The child's environment is copied from it.
extern char** environ;

namespace clitest {

// A status of -1 with empty texts means the child never started.
struct CliRun {
  int status = -1;
  std::string out, err;
};

// The constructor starts the child at once, and Wait collects the result. Standard streams are
// files in a temporary directory and not pipes, so a child with much output never blocks on a slow
// reader, and a test can read what is there while it runs.
class CliProcess {
 public:
  // prefix: run through it (e.g. {"ip", "netns", "exec", NAME}); env: NAME=value added.
  CliProcess(const std::vector<std::string>& args, const std::string& input = "",
             const std::vector<std::string>& prefix = {},
             const std::vector<std::string>& env = {}) {
    // Must be written before the spawn, which opens it as the child's standard input.
    testfs::WriteFile(dir_.path() / "in", input);
    std::vector<std::string> argv = prefix;
    argv.push_back(TILLORA_CLI_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers lead into argv's strings, so argv must not change between here and the spawn.
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<char*> cenv;
    for (std::string& e : envs) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    const std::string in = (dir_.path() / "in").string();
    const std::string out = (dir_.path() / "out").string();
    const std::string err = (dir_.path() / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Blocked and ignored signals would be inherited from the test process. Clearing both lets a
    // SIGTERM sent by a test act on the child as it normally would.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Searches PATH, so a prefix such as "ip" needs no full path. On failure the -1 makes
    // started() false and turns Signal and Wait into no-ops.
    if (posix_spawnp(&pid_, cargv[0], &actions, &attr, cargv.data(), cenv.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  ~CliProcess() {
    // A test that leaves early must not leave its child running or unreaped while the temporary
    // directory is removed.
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      Wait(std::chrono::seconds(5));
    }
  }
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  void Signal(int sig) const {
    // Once the child is reaped its number may belong to another process, so nothing is sent after
    // that.
    if (pid_ > 0 && !ended_) kill(pid_, sig);
  }
  std::string OutSoFar() const { return testfs::ReadFile(dir_.path() / "out"); }
  std::string ErrSoFar() const { return testfs::ReadFile(dir_.path() / "err"); }

  // Until it ends (SIGKILL after timeout): its status, output and errors.
  CliRun Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    CliRun run;
    if (pid_ <= 0) return run;
    const auto until = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
      // Polled without blocking every 5 ms, so that the timeout can be checked between tries.
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) break;
      if (std::chrono::steady_clock::now() > until) {
        // SIGKILL cannot be caught, so the blocking wait that follows ends soon. The status
        // becomes 128 + 9 = 137.
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ended_ = true;
    // The shell's convention: a child ended by SIGTERM (15) gives 143.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read only after the child has ended, when its own output is complete.
    run.out = OutSoFar();
    run.err = ErrSoFar();
    return run;
  }

 private:
  testfs::TempDir dir_{"cli-process"};
  pid_t pid_ = -1;
  bool ended_ = false;
};

// Uses Wait's default of 60 seconds, so a child that hangs ends as a failed status and does not
// stall the tests.
inline CliRun RunCli(const std::vector<std::string>& args, const std::string& input = "",
                     const std::vector<std::string>& prefix = {},
                     const std::vector<std::string>& env = {}) {
  CliProcess p(args, input, prefix, env);
  return p.Wait();
}

}  // namespace clitest
