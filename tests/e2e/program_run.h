// A program of the end-to-end tests (the IP reset as a program of its own, or Tillora itself),
// started under a launcher (setpriv as another user, a smaller bounding set) with a small
// environment of its own, and what it wrote on standard output and standard error, and how it
// ended.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace e2etest {

// Starts launcher + program + args with env (and PATH and HOME); the output goes to a file that
// any user may write. The destructor kills and reaps the program if it still runs.
class ProgramRun {
 public:
  ProgramRun(const std::vector<std::string>& launcher, const std::string& program,
             const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    chmod(dir_.path().c_str(), 0755);
    out_ = (dir_.path() / "out").string();
    err_ = (dir_.path() / "err").string();
    std::vector<std::string> all(launcher);
    all.push_back(program);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(env);
    envStrings.push_back("PATH=/usr/sbin:/usr/bin:/sbin:/bin");
    envStrings.push_back("HOME=/nonexistent");
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      pid_ = -1;
      error_ = std::string("spawn ") + argv[0] + ": " + std::strerror(rc);
    }
  }
  ~ProgramRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  pid_t pid() const { return pid_; }
  // Waits up to bound for the end; the output, or why there is none.
  std::string Finish(std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    if (pid_ <= 0) return error_;
    int status = 0;
    const bool ended =
        testwait::WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, bound);
    if (!ended) return "the program did not end within the bound";
    pid_ = -1;
    exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return Output();
  }
  // Ends it with the signal and waits for it.
  void End(int sig) {
    if (pid_ <= 0) return;
    kill(pid_, sig);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string Output() const { return testfs::ReadFile(out_); }
  std::string Errors() const { return testfs::ReadFile(err_); }
  // The exit status after Finish (128 + the signal that ended it); -1 while unknown.
  int exit_status() const { return exit_; }

 private:
  testfs::TempDir dir_{"program"};
  std::string out_;
  std::string err_;
  std::string error_;
  int exit_ = -1;
  pid_t pid_ = -1;
};

}  // namespace e2etest
