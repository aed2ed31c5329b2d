/*
 * Polls the simulator's log for expected lines, runs programs to their end and talks to the
 * simulator over TCP and Unix sockets. The waits read the log again every 5 ms until a line
 * matches or a steady-clock deadline passes, so a line logged before the call counts too. RunSim
 * sends a child's output to files and ends it by force if it has to, while Run reads a pipe until
 * the command closes it. ControlRequest is built on SendAll and RecvFor, which work on any
 * connected stream socket.
 */
#include "tests/printer-sim/sim_harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace simtest {

namespace {

using Clock = std::chrono::steady_clock;

std::string MakeDir() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a string
  // literal.
  char tmpl[] = "/tmp/psim-test-XXXXXX";
  char* d = mkdtemp(tmpl);
  return d ? d : "/tmp";
}

// The pointers lead into the strings of args, which must stay alive and unchanged until exec. exec
// finds the end of the list by the null pointer.
std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Waits for the child with a deadline; -1 when it is still running.
int WaitExit(pid_t pid, std::chrono::milliseconds timeout) {
  auto end = Clock::now() + timeout;
  for (;;) {
    int st = 0;
    // WNOHANG returns 0 at once while the child still runs, which leads on to the deadline check.
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(st)) return WEXITSTATUS(st);
      // The shell's convention for death by signal: SIGKILL, number 9, gives 137.
      return 128 + WTERMSIG(st);
    }
    // A failed waitpid gets its own value, so callers that test for -1 do not take it for a child
    // still running.
    if (r < 0) return -2;
    if (Clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A file that cannot be opened reads as an empty string.
std::string ReadAllFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

std::optional<LogLine> SimProcess::WaitFor(const std::function<bool(const LogLine&)>& pred,
                                           std::chrono::milliseconds timeout) const {
  auto end = Clock::now() + timeout;
  for (;;) {
    for (const auto& l : Lines()) {
      if (pred(l)) return l;
    }
    // The deadline is checked after the search, so a timeout of zero still looks through the log
    // once.
    if (Clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool SimProcess::WaitForCount(const std::function<bool(const LogLine&)>& pred, std::size_t n,
                              std::chrono::milliseconds timeout) const {
  auto end = Clock::now() + timeout;
  for (;;) {
    if (Count(pred) >= n) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::size_t SimProcess::Count(const std::function<bool(const LogLine&)>& pred) const {
  std::size_t n = 0;
  for (const auto& l : Lines()) n += pred(l) ? 1 : 0;
  return n;
}

// Gives the child three chances to end: by itself within term_after, after SIGTERM, and at last by
// SIGKILL.
RunResult RunSim(const std::vector<std::string>& args, std::chrono::milliseconds term_after) {
  RunResult r;
  std::string dir = MakeDir();
  std::vector<std::string> all = {PRINTER_SIM_PATH};
  all.insert(all.end(), args.begin(), args.end());
  pid_t pid = fork();
  if (pid == 0) {
    // Files rather than pipes: the parent reads nothing until the child has ended, and a full pipe
    // would block the child for good.
    int o = open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open((dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int n = open("/dev/null", O_RDONLY);
    dup2(n, 0);
    dup2(o, 1);
    dup2(e, 2);
    auto argv = Argv(all);
    execv(argv[0], argv.data());
    // Reached only when exec failed. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  r.status = WaitExit(pid, term_after);
  if (r.status == -1) {
    kill(pid, SIGTERM);
    r.status = WaitExit(pid, std::chrono::seconds(5));
  }
  if (r.status == -1) {
    kill(pid, SIGKILL);
    // This wait only reaps the killed child. Its result is dropped, so status stays -1 and tells
    // the caller that SIGTERM was not enough.
    WaitExit(pid, std::chrono::seconds(5));
  }
  r.out = ReadAllFile(dir + "/out");
  r.err = ReadAllFile(dir + "/err");
  std::error_code ec;
  // The error_code form keeps a failed cleanup from throwing.
  std::filesystem::remove_all(dir, ec);
  return r;
}

platform::UniqueFd ConnectTcp(const std::string& addr, std::uint16_t port, int* error) {
  platform::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  int one = 1;
  setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // On Linux the send timeout also limits connect, so an address that never answers costs two
  // seconds.
  timeval tv{2, 0};
  setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  inet_pton(AF_INET, addr.c_str(), &sa.sin_addr);
  if (connect(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    // errno is saved before the return, because closing the descriptor on the way out may change
    // it.
    if (error) *error = errno;
    return {};
  }
  if (error) *error = 0;
  return fd;
}

void SendAll(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that would end the test program.
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

Bytes RecvFor(int fd, std::size_t max, std::chrono::milliseconds timeout) {
  Bytes out;
  auto end = Clock::now() + timeout;
  while (out.size() < max) {
    // The time left is worked out again for each read, so a peer that sends slowly cannot stretch
    // the total beyond timeout.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    std::uint8_t buf[256];
    // Never asks for more than is still wanted, so bytes beyond max stay in the socket for the
    // next call.
    ssize_t n = read(fd, buf, std::min(sizeof buf, max - out.size()));
    if (n <= 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

std::string ControlRequest(const std::string& path, const std::string& line) {
  platform::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  // The structure starts zeroed and its last byte is left alone, so the path always ends in a
  // zero.
  std::strncpy(sa.sun_path, path.c_str(), sizeof sa.sun_path - 1);
  if (connect(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    return std::string("connect: ") + std::strerror(errno);
  }
  std::string msg = line + "\n";
  Bytes b(msg.begin(), msg.end());
  SendAll(fd.get(), b);
  std::string answer;
  auto end = Clock::now() + std::chrono::seconds(3);
  while (answer.find('\n') == std::string::npos && Clock::now() < end) {
    // One byte at a time, so nothing after the newline is taken and the call returns as soon as
    // the answer is complete.
    Bytes got = RecvFor(fd.get(), 1, std::chrono::milliseconds(100));
    answer.append(got.begin(), got.end());
  }
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

int Run(const std::vector<std::string>& argv_in, std::string* out) {
  std::vector<std::string> args = argv_in;
  int p[2];
  // Both ends close on exec, but the copy that dup2 puts on descriptor 1 does not inherit that
  // flag and stays open for the command.
  if (pipe2(p, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(p[1], 1);
    int n = open("/dev/null", O_WRONLY);
    dup2(n, 2);
    auto argv = Argv(args);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // The parent's write end has to go, or the read loop would never see the end of the output.
  close(p[1]);
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(p[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(p[0]);
  int st = 0;
  // Waiting comes after reading: a command with more output than the pipe holds would otherwise
  // block while the parent waits for it.
  waitpid(pid, &st, 0);
  if (out) *out = text;
  // Death by signal gives -1 here, not 128 plus the signal as in WaitExit.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace simtest
