#include "platform/net_helper_client.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/unique_fd.h"

namespace platform {

bool NetHelperClient::usable() const {
  return !path_.empty() && access(path_.c_str(), X_OK) == 0;
}

bool NetHelperClient::Run(const std::vector<std::string>& args, std::string* error) const {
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
  std::vector<std::string> all{path_};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  char* envp[] = {nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, path_.c_str(), &actions, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return fail("starting " + path_ + ": " + std::strerror(rc));
  writeEnd.reset();

  std::string out;
  char buf[512];
  for (;;) {
    const ssize_t n = read(readEnd.get(), buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && out == "ok") return true;
  if (out.rfind("error: ", 0) == 0) return fail(out.substr(7));
  return fail(path_ + " gave no answer" + (out.empty() ? std::string() : ": " + out));
}

}  // namespace platform
