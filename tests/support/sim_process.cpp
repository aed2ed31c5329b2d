/*
 * Starts the virtual printer as a child process, waits for its "ready" line on stdout, and
 * afterwards learns what it did by reading the log file it writes. Every query goes through
 * Events(), which reads and parses the whole log again, so results are snapshots and nothing is
 * cached between calls. Connections() folds those events into one record per port and connection
 * number, and the waiting methods repeat such queries until they hold or time out. RunSim is
 * separate: it runs the printer once to its end and returns status and output.
 */
#include "tests/support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include "tests/support/wait.h"

// Handed to both spawn calls, so the printer inherits the test's environment.
extern char** environ;

namespace testsim {

namespace {

using SteadyClock = std::chrono::steady_clock;

// One value at *pos: bare up to the next blank, or quoted with \" \\ and \xNN escapes.
std::string ReadValue(const std::string& line, std::size_t* pos) {
  // Leaves *pos just past the value, or past its closing quote. The quoted text "a\x41\"b" gives
  // aA"b, since \x41 is 4 * 16 + 1 = 65. A quote that is never closed runs to the end of the line.
  std::string out;
  std::size_t i = *pos;
  if (i < line.size() && line[i] == '"') {
    ++i;
    while (i < line.size() && line[i] != '"') {
      if (line[i] == '\\' && i + 1 < line.size()) {
        // Without two hex digits after it, \x counts as a plain escape: \xZZ yields xZZ.
        if (line[i + 1] == 'x' && i + 3 < line.size() && testbytes::HexDigit(line[i + 2]) >= 0 &&
            testbytes::HexDigit(line[i + 3]) >= 0) {
          out.push_back(static_cast<char>(testbytes::HexDigit(line[i + 2]) * 16 +
                                          testbytes::HexDigit(line[i + 3])));
          i += 4;
        } else {
          out.push_back(line[i + 1]);
          i += 2;
        }
        continue;
      }
      out.push_back(line[i++]);
    }
    if (i < line.size()) ++i;  // the closing quote
  } else {
    while (i < line.size() && line[i] != ' ') out.push_back(line[i++]);
  }
  *pos = i;
  return out;
}

// Waits for the child until the deadline: exit status, 128 + signal, or -1 while it still runs.
int ReapWithin(pid_t pid, std::chrono::milliseconds timeout) {
  // -1 must keep meaning "still running", since callers go on to signal the pid. A waitpid
  // failure, such as a child already reaped, gives -2 instead and ends the wait at once. A child
  // ended by SIGTERM gives 128 + 15 = 143.
  int result = -1;
  testwait::WaitUntil(
      [&] {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0) result = -2;
        return r != 0;
      },
      timeout);
  return result;
}

}  // namespace

// A missing key and an empty value look the same to the caller.
std::string SimEvent::Get(const std::string& key) const {
  auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}

std::vector<SimEvent> ParseSimLog(const std::string& text) {
  std::vector<SimEvent> events;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // A line still being written has no newline yet; getline hands it over only at the end of
    // the text, where it may be cut: such a last line is left for the next read.
    if (in.eof() && !text.empty() && text.back() != '\n') break;
    if (line.empty()) continue;
    SimEvent e;
    e.raw = line;
    // The first word is the kind and the rest are key=value pairs: "rx port=a conn=1 hex=1b40"
    // gives kind rx and three fields. A line of one word has no blank, so i is npos and the fields
    // stay empty.
    std::size_t i = line.find(' ');
    e.kind = line.substr(0, i);
    while (i != std::string::npos && i < line.size()) {
      while (i < line.size() && line[i] == ' ') ++i;
      std::size_t eq = line.find('=', i);
      if (eq == std::string::npos) break;
      std::string key = line.substr(i, eq - i);
      i = eq + 1;
      // ReadValue moves i past the value, so blanks and equals signs inside quotes are not taken
      // for separators. A repeated key keeps its last value.
      e.fields[key] = ReadValue(line, &i);
    }
    events.push_back(std::move(e));
  }
  return events;
}

// Never throws for a failed start: each early return leaves its reason in failure_. The prefix
// comes first on the command line, so it can name a wrapper program that runs the printer.
SimProcess::SimProcess(std::vector<std::string> options, std::vector<std::string> prefix) {
  if (dir_.empty()) {
    failure_ = "no private directory";
    return;
  }

  std::vector<std::string> args = std::move(prefix);
  args.push_back(TESTSIM_PRINTER_PATH);
  for (auto& o : options) {
    // Replaces the first {dir} in an option, 5 characters long, with the private directory.
    if (auto at = o.find("{dir}"); at != std::string::npos) o.replace(at, 5, dir_);
    args.push_back(std::move(o));
  }
  args.push_back("--log");
  args.push_back(logPath());
  // These pointers refer into the strings of args, which must not change from here until the
  // spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Close-on-exec keeps the original pipe ends out of the printer; the copies made by dup2 for 0
  // and 1 survive. Otherwise the printer would hold the write end of its own stdin and never see
  // it close.
  int out[2], in[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    failure_ = "pipe failed";
    return;
  }
  platform::UniqueFd readEnd(out[0]), writeEnd(out[1]);
  if (pipe2(in, O_CLOEXEC) != 0) {
    failure_ = "pipe failed";
    return;
  }
  platform::UniqueFd inputEnd(in[0]);
  // Kept as a member so that the printer's stdin stays open after the constructor returns.
  stdin_.reset(in[1]);
  std::string errPath = dir_ + "/stderr";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inputEnd.get(), 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // The test may have SIGPIPE ignored or signals blocked; the printer starts with the defaults.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  int rc = posix_spawnp(&pid_, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // With the parent's copy closed, a printer that exits early shows up below as end of file
  // instead of using up the whole 5 s.
  writeEnd.reset();
  inputEnd.reset();
  if (rc != 0) {
    pid_ = -1;
    failure_ = std::string("cannot start ") + argv[0];
    return;
  }

  std::string buffer;
  auto end = SteadyClock::now() + std::chrono::seconds(5);
  bool ended = false;
  while (!ready_ && !ended && SteadyClock::now() < end) {
    pollfd p{readEnd.get(), POLLIN, 0};
    // The short poll brings the loop back to its deadline check even when the printer says
    // nothing.
    if (poll(&p, 1, 50) <= 0) continue;
    char chunk[256];
    ssize_t n = read(readEnd.get(), chunk, sizeof chunk);
    if (n <= 0) {
      ended = true;
      break;
    }
    buffer.append(chunk, static_cast<std::size_t>(n));
    // A read can end in the middle of a line, so the unfinished tail stays in buffer until more
    // arrives. The remaining complete lines are still handled after "ready".
    for (std::size_t nl; (nl = buffer.find('\n')) != std::string::npos; buffer.erase(0, nl + 1)) {
      std::string line = buffer.substr(0, nl);
      if (line.rfind("pty=", 0) == 0) pty_ = line.substr(4);
      if (line == "ready") ready_ = true;
    }
  }
  // Keeping the read end open means later output from the printer does not meet a closed pipe and
  // raise SIGPIPE.
  stdout_ = std::move(readEnd);
  // pid_ stays set here, so Stop can still end a printer that started but never became ready.
  if (!ready_) {
    failure_ = std::string(ended ? "printer-sim ended" : "printer-sim not ready within 5 s") +
               ": " + testfs::ReadFile(errPath);
  }
}

// Returns the printer's exit status or 128 + signal. If it outlasts the 5 s and needs SIGKILL, the
// result stays -1, so a test can tell that it ignored sig. Without a child, as on a second call,
// the result is -2.
int SimProcess::Stop(int sig) {
  if (pid_ <= 0) return -2;
  kill(pid_, sig);
  int status = ReapWithin(pid_, std::chrono::seconds(5));
  if (status == -1) {
    kill(pid_, SIGKILL);
    ReapWithin(pid_, std::chrono::seconds(5));
  }
  pid_ = -1;
  return status;
}

std::vector<SimEvent> SimProcess::Events() const {
  return ParseSimLog(testfs::ReadFile(logPath()));
}

std::vector<SimEvent> SimProcess::Events(const std::string& kind) const {
  std::vector<SimEvent> out;
  for (auto& e : Events())
    if (e.kind == kind) out.push_back(std::move(e));
  return out;
}

std::vector<SimConnection> SimProcess::Connections() const {
  std::vector<SimConnection> out;
  // Finds the record or appends a new one, so the list follows the order of first appearance in
  // the log. The returned reference lasts until the next append, hence it is used within a single
  // event.
  auto find = [&out](const std::string& port, int conn) -> SimConnection& {
    for (auto& c : out)
      if (c.port == port && c.conn == conn) return c;
    out.push_back(SimConnection{port, conn, {}, false, {}, {}});
    return out.back();
  };
  for (const auto& e : Events()) {
    if (e.kind != "accept" && e.kind != "rx" && e.kind != "close") continue;
    std::string port = e.Get("port");
    std::string conn = e.Get("conn");
    // An empty number would pass through atoi as connection 0, so incomplete events are skipped.
    if (port.empty() || conn.empty()) continue;
    SimConnection& c = find(port, std::atoi(conn.c_str()));
    if (e.kind == "rx") {
      // Each rx event carries one piece of the stream: hex=1b followed by hex=40 joins to the two
      // bytes 1b 40.
      Bytes b = testbytes::FromHex(e.Get("hex"));
      c.bytes.insert(c.bytes.end(), b.begin(), b.end());
    } else if (e.kind == "close") {
      c.closed = true;
      c.closedBy = e.Get("by");
      c.reason = e.Get("reason");
    }
  }
  return out;
}

std::vector<SimConnection> SimProcess::Connections(const std::string& port) const {
  std::vector<SimConnection> out;
  for (auto& c : Connections())
    if (c.port == port) out.push_back(std::move(c));
  return out;
}

std::optional<SimConnection> SimProcess::Connection(const std::string& port, int conn) const {
  for (auto& c : Connections())
    if (c.port == port && c.conn == conn) return std::move(c);
  return std::nullopt;
}

// Empty both for an unknown connection and for one that has sent nothing yet.
Bytes SimProcess::Received(const std::string& port, int conn) const {
  auto c = Connection(port, conn);
  return c ? c->bytes : Bytes{};
}

// Goes connection by connection: all bytes of the first come before those of the second, even if
// they arrived interleaved.
Bytes SimProcess::ReceivedOnPort(const std::string& port) const {
  Bytes out;
  for (const auto& c : Connections(port)) out.insert(out.end(), c.bytes.begin(), c.bytes.end());
  return out;
}

// Yields the earliest match in the log, which may have been written before the call. pred sees the
// same events again in every round, so it must not keep a count or other state between calls.
std::optional<SimEvent> SimProcess::WaitFor(const std::function<bool(const SimEvent&)>& pred,
                                            Millis timeout) const {
  std::optional<SimEvent> found;
  WaitUntil(
      [&](const SimProcess& s) {
        for (auto& e : s.Events()) {
          if (pred(e)) {
            found = std::move(e);
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

// Counts from the start of the log, not from the call; to wait for one more event, take Count
// first and pass that plus 1.
bool SimProcess::WaitForCount(const std::function<bool(const SimEvent&)>& pred, std::size_t n,
                              Millis timeout) const {
  return WaitUntil([&](const SimProcess& s) { return s.Count(pred) >= n; }, timeout);
}

std::size_t SimProcess::Count(const std::function<bool(const SimEvent&)>& pred) const {
  std::size_t n = 0;
  for (const auto& e : Events()) n += pred(e) ? 1 : 0;
  return n;
}

bool SimProcess::WaitUntil(const std::function<bool(const SimProcess&)>& pred,
                           Millis timeout) const {
  return testwait::WaitUntil([&] { return pred(*this); }, timeout);
}

bool SimProcess::WaitForBytes(const std::string& port, int conn, std::size_t count,
                              Millis timeout) const {
  return WaitUntil([&](const SimProcess& s) { return s.Received(port, conn).size() >= count; },
                   timeout);
}

bool SimProcess::WaitForClose(const std::string& port, int conn, Millis timeout) const {
  return WaitUntil(
      [&](const SimProcess& s) {
        // A connection not yet in the log counts as not closed, so this may be called before the
        // client connects.
        auto c = s.Connection(port, conn);
        return c && c->closed;
      },
      timeout);
}

// With an empty termOnceOut the printer has termAfter to end by itself; otherwise the wait also
// stops once that text appears in its stdout. A printer still running then gets SIGTERM and, 5 s
// later, SIGKILL, in which case status stays -1.
RunResult RunSim(const std::vector<std::string>& args, Millis termAfter,
                 const std::string& termOnceOut) {
  RunResult r;
  testfs::TempDir scratch("sim-run");
  if (scratch.path().empty()) return r;
  const std::string dir = scratch.path().string();
  std::vector<std::string> all = {TESTSIM_PRINTER_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string outPath = dir + "/out", errPath = dir + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Output goes to files rather than pipes, so the printer cannot block on a full pipe while
  // nobody is reading.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0) {
    if (termOnceOut.empty()) {
      r.status = ReapWithin(pid, termAfter);
    } else {
      // A loaded machine may take seconds to start the printer: wait for what it has to say.
      testwait::WaitUntil(
          [&] {
            // Checking the status in every round ends the wait early when the printer exits
            // without printing the text.
            r.status = ReapWithin(pid, Millis(0));
            return r.status != -1 ||
                   testfs::ReadFile(outPath).find(termOnceOut) != std::string::npos;
          },
          termAfter);
    }
    if (r.status == -1) {
      kill(pid, SIGTERM);
      r.status = ReapWithin(pid, std::chrono::seconds(5));
    }
    if (r.status == -1) {
      kill(pid, SIGKILL);
      ReapWithin(pid, std::chrono::seconds(5));
    }
  }
  // Read after the waits above, so the output of a printer that was reaped is complete, including
  // what it wrote while shutting down.
  r.out = testfs::ReadFile(outPath);
  r.err = testfs::ReadFile(errPath);
  return r;
}

}  // namespace testsim
