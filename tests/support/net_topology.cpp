/*
 * Builds network namespaces and veth links by running the ip tool, and runs test code inside a
 * namespace in forked children. Each object undoes in its destructor what it set up: processes are
 * killed and reaped, namespaces and links deleted. Failures come back as return values, with ip's
 * output kept as the error text.
 */
#include "net_topology.h"

#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "gtest/gtest.h"

namespace testnet {
namespace {

// A child ended by a signal has no exit code and gives -1.
int StatusOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return StatusOf(status);
}

// In a forked child: enter the named namespace or end at once.
void EnterOrExit(const std::string& name) {
  const std::string path = "/run/netns/" + name;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // setns moves just the calling process, so the parent stays in its own namespace. A caller sees
  // 125 when the namespace could not be entered.
  if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) _exit(125);
  close(fd);
}

}  // namespace

// Returns the program's exit code, 127 when exec failed, or -1 when it could not be started or
// died by a signal. Output is read to its end before the wait, since a child facing a full pipe
// would block and never exit.
int RunProgram(const std::vector<std::string>& argv, std::string* output) {
  if (argv.empty()) return -1;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return -1;
  }
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    dup2(pipeFds[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // The read loop sees end of file only once every write end is closed, this one included.
  close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipeFds[0]);
  if (output) *output = std::move(text);
  return WaitFor(pid);
}

bool Ip(const std::vector<std::string>& args, std::string* output) {
  std::vector<std::string> argv{"ip"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, output) == 0;
}

std::string IpOut(const std::vector<std::string>& args) {
  std::string out;
  EXPECT_TRUE(Ip(args, &out)) << out;
  return out;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    WaitFor(pid_);
  }
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The inner exchange empties other, the outer one stores its pid here and hands the previous
    // pid to old, whose destructor kills and reaps that process.
    ChildProcess old(std::exchange(pid_, std::exchange(other.pid_, -1)));
  }
  return *this;
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  // Clears pid_ first, so the destructor does not signal a pid already reaped.
  int rc = WaitFor(std::exchange(pid_, -1));
  return rc;
}

NamedNetns::NamedNetns(const std::string& base) : name_(base + "-" + std::to_string(getpid())) {
  std::string output;
  ok_ = testnet::Ip({"netns", "add", name_}, &output);
  if (!ok_) error_ = "ip netns add " + name_ + ": " + output;
}

NamedNetns::~NamedNetns() {
  if (ok_) testnet::Ip({"netns", "delete", name_});
}

bool NamedNetns::Ip(const std::vector<std::string>& args, std::string* output) const {
  std::vector<std::string> all{"-n", name_};
  all.insert(all.end(), args.begin(), args.end());
  return testnet::Ip(all, output);
}

// Exit codes carry eight bits, so fn's result arrives modulo 256: a returned -1 reads as 255.
int NamedNetns::RunIn(const std::function<int()>& fn) const {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    EnterOrExit(name_);
    _exit(fn());
  }
  return WaitFor(pid);
}

// Returns once the child calls ready, ends, or five seconds pass; the caller gets the process in
// each case and cannot tell which it was.
ChildProcess NamedNetns::StartIn(
    const std::function<int(const std::function<void()>& ready)>& fn) const {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return ChildProcess();
  pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return ChildProcess();
  }
  if (pid == 0) {
    close(pipeFds[0]);
    EnterOrExit(name_);
    int readyFd = pipeFds[1];
    int rc = fn([&readyFd] {
      if (readyFd >= 0) {
        char byte = 1;
        (void)!write(readyFd, &byte, 1);
        close(readyFd);
        // Makes a second call of ready do nothing.
        readyFd = -1;
      }
    });
    _exit(rc);
  }
  // With the parent's copy closed, a child that exits early hangs up the pipe and ends the poll at
  // once.
  close(pipeFds[1]);
  pollfd pfd{pipeFds[0], POLLIN, 0};
  while (poll(&pfd, 1, 5000) < 0 && errno == EINTR) {
  }
  close(pipeFds[0]);
  return ChildProcess(pid);
}

VethPair::VethPair(const std::string& local, const NamedNetns& ns, const std::string& peer)
    : local_(local), peer_(peer), ns_(ns) {
  std::string output;
  ok_ = Note(testnet::Ip({"link", "add", local_, "type", "veth", "peer", "name", peer_, "netns",
                          ns_.name()},
                         &output),
             output);
}

VethPair::~VethPair() {
  // Deleting one end of a veth pair removes the other too.
  if (ok_) testnet::Ip({"link", "delete", local_});
}

int VethPair::localIndex() const {
  return static_cast<int>(if_nametoindex(local_.c_str()));
}

// Success leaves error_ alone, so it holds the latest failure.
bool VethPair::Note(bool ok, const std::string& output) {
  if (!ok) error_ = output;
  return ok;
}

bool VethPair::AddLocalAddress(const std::string& cidr) {
  std::string output;
  return Note(testnet::Ip({"addr", "add", cidr, "dev", local_}, &output), output);
}

bool VethPair::AddPeerAddress(const std::string& cidr) {
  std::string output;
  return Note(ns_.Ip({"addr", "add", cidr, "dev", peer_}, &output), output);
}

bool VethPair::SetPeerMac(const std::string& mac) {
  std::string output;
  return Note(ns_.Ip({"link", "set", "dev", peer_, "address", mac}, &output), output);
}

bool VethPair::Up() {
  std::string output;
  return Note(testnet::Ip({"link", "set", "dev", local_, "up"}, &output) &&
                  ns_.Ip({"link", "set", "dev", peer_, "up"}, &output),
              output);
}

}  // namespace testnet
