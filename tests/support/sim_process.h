// The virtual printer (tools/printer-sim) as a child of a test: started with the given options in
// the caller's network namespace (or through a prefix such as `ip netns exec NAME`), waited for
// until it listens, and read back from its event log: the events, and per connection the bytes
// it received and how it ended.
//
//   NETNS_OR_SKIP();
//   testsim::SimProcess sim({"--bind", "127.0.0.1"});
//   ASSERT_TRUE(sim.ready()) << sim.failure();
//   ... the code under test connects to 127.0.0.1:9100 ...
//   ASSERT_TRUE(sim.WaitForClose("9100", 1));
//   EXPECT_EQ(testbytes::ToHex(sim.Received("9100", 1)), "1B401D564200");
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"
#include "tests/support/bytes.h"
#include "tests/support/temp_dir.h"

namespace testsim {

using Bytes = testbytes::Bytes;
using Millis = std::chrono::milliseconds;

// One line of the log: its kind and its key=value fields (quoted values unescaped).
struct SimEvent {
  std::string kind;
  std::map<std::string, std::string> fields;
  std::string raw;  // the line as written
  std::string Get(const std::string& key) const;
};

// What one connection delivered: port is "9100", "4000" or "pty"; conn counts from 1 in accept
// order (the pty is conn 0).
struct SimConnection {
  std::string port;
  int conn = 0;
  Bytes bytes;
  bool closed = false;
  std::string closedBy;  // "peer" or "sim"
  std::string reason;    // "end", an error, "close-after", ...
};

std::vector<SimEvent> ParseSimLog(const std::string& text);

class SimProcess {
 public:
  // Starts the printer with options (plus --log into a private directory) and waits up to 5 s
  // for its "ready" line; with --pty the slave path is read from its output. "{dir}" in an option
  // stands for the private directory.
  explicit SimProcess(std::vector<std::string> options, std::vector<std::string> prefix = {});
  ~SimProcess() { Stop(); }  // SIGTERM (then SIGKILL), reaped; the private directory removed
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  bool ready() const { return ready_; }
  const std::string& failure() const { return failure_; }  // why it is not ready
  const std::string& ptyPath() const { return pty_; }
  const std::string& dir() const { return dir_; }
  std::string logPath() const { return dir_ + "/log"; }
  // Where the printer listens with --control {dir}/ctl.
  std::string controlPath() const { return dir_ + "/ctl"; }
  // The printer's standard input (read by it with --control -).
  int stdinFd() const { return stdin_.get(); }
  pid_t pid() const { return pid_; }

  std::vector<SimEvent> Events() const;
  std::vector<SimEvent> Events(const std::string& kind) const;
  // Every connection that was accepted or delivered bytes, in the order of its first event.
  std::vector<SimConnection> Connections() const;
  std::vector<SimConnection> Connections(const std::string& port) const;
  std::optional<SimConnection> Connection(const std::string& port, int conn) const;
  // Bytes of one connection in arrival order (empty when it does not exist).
  Bytes Received(const std::string& port, int conn) const;
  // Bytes of every connection of a port, one connection after the other.
  Bytes ReceivedOnPort(const std::string& port) const;

  // The first event (in log order) for which pred holds, waiting up to timeout for it.
  std::optional<SimEvent> WaitFor(const std::function<bool(const SimEvent&)>& pred,
                                  Millis timeout = Millis(5000)) const;
  // Until pred holds for at least n events.
  bool WaitForCount(const std::function<bool(const SimEvent&)>& pred, std::size_t n,
                    Millis timeout = Millis(5000)) const;
  std::size_t Count(const std::function<bool(const SimEvent&)>& pred) const;
  // Polls the log until pred holds for it (or timeout passes); returns whether it did.
  bool WaitUntil(const std::function<bool(const SimProcess&)>& pred,
                 Millis timeout = Millis(5000)) const;
  // Until the connection has delivered at least count bytes.
  bool WaitForBytes(const std::string& port, int conn, std::size_t count,
                    Millis timeout = Millis(5000)) const;
  // Until the connection was closed (by either side).
  bool WaitForClose(const std::string& port, int conn, Millis timeout = Millis(5000)) const;

  // Sends sig and waits up to 5 s; the exit status, 128 + signal, or -1 when it had to be killed.
  int Stop(int sig = 15);

 private:
  testfs::TempDir scratch_{"sim-process"};
  std::string dir_ = scratch_.path().string();
  pid_t pid_ = -1;
  platform::UniqueFd stdout_;  // kept open so that the printer never writes into a closed pipe
  platform::UniqueFd stdin_;
  bool ready_ = false;
  std::string failure_;
  std::string pty_;
};

struct RunResult {
  int status = -1;  // exit status or 128 + signal; -1 when even SIGKILL did not end it
  std::string out, err;
};
// Runs the printer to its end and collects its output: when it has not ended by itself after
// termAfter, it gets SIGTERM (and 5 s to end). With termOnceOut, the SIGTERM comes as soon as its
// standard output holds that text instead (termAfter then bounds the wait for it).
RunResult RunSim(const std::vector<std::string>& args, Millis termAfter = Millis(5000),
                 const std::string& termOnceOut = {});

}  // namespace testsim
