// Runs a piece of a test in a child process that sees its own /dev: a tmpfs holding only the
// nodes the test names, each bind-mounted from a real device (a pty slave). This lets a test
// open "COM77" as /dev/ttyS76 without touching the machine's /dev. The child's mount namespace
// dies with it.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace testdev {

// Returns "" when body returned "" in the child; otherwise what went wrong (body's text, or the
// step of the set-up that failed).
inline std::string RunWithPrivateDev(const std::map<std::string, std::string>& nodes,
                                     const std::function<std::string()>& body) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    close(pipeFds[0]);
    alarm(30);  // a body that hangs ends as a dead child, not as a hung test
    auto report = [&](const std::string& text) {
      if (!text.empty() && write(pipeFds[1], text.data(), text.size()) < 0) _exit(2);
      _exit(text.empty() ? 0 : 1);
    };
    if (unshare(CLONE_NEWNS) != 0) report("unshare(CLONE_NEWNS) refused");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      report("making mounts private failed");
    char stage[] = "/tmp/private-dev-XXXXXX";
    if (!mkdtemp(stage)) report("mkdtemp failed");
    std::string failure;
    if (mount("tmpfs", stage, "tmpfs", 0, "mode=755") != 0) failure = "tmpfs mount failed";
    for (const auto& [name, source] : nodes) {
      if (!failure.empty()) break;
      const std::string target = std::string(stage) + "/" + name;
      std::filesystem::create_directories(std::filesystem::path(target).parent_path());
      close(open(target.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
      if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
        failure = "binding " + source + " failed";
    }
    // Moving the staged tmpfs (with its bind mounts) over /dev leaves the stage an empty dir.
    if (failure.empty() && mount(stage, "/dev", nullptr, MS_MOVE, nullptr) != 0)
      failure = "moving the tmpfs over /dev failed";
    if (!failure.empty()) umount2(stage, MNT_DETACH);
    rmdir(stage);
    report(failure.empty() ? body() : failure);
  }
  close(pipeFds[1]);
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status))
    return "child died (signal " + std::to_string(WTERMSIG(status)) + "): " + text;
  if (WEXITSTATUS(status) != 0 && text.empty()) return "child failed";
  return text;
}

}  // namespace testdev
