// Runs the real printer-sim binary for a test and reads what it recorded.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"
#include "tests/support/sim_process.h"

namespace simtest {

using Bytes = std::vector<std::uint8_t>;

// The log, the hex helpers and the process itself come from the shared test helper; this
// header adds the printer's own test vocabulary on top.
using LogLine = testsim::SimEvent;

inline std::vector<LogLine> ParseLog(const std::string& text) {
  return testsim::ParseSimLog(text);
}
inline std::string Hex(const Bytes& bytes) {
  return testbytes::ToHex(bytes);
}
inline Bytes FromHex(const std::string& hex) {
  return testbytes::FromHex(hex);
}

class SimProcess {
 public:
  // Starts printer-sim with args plus --log FILE in a private directory and waits (5 s at most)
  // for its "ready" line. "{dir}" in an argument stands for that directory. prefix runs before
  // the binary (e.g. ip netns exec NAME).
  explicit SimProcess(std::vector<std::string> args, std::vector<std::string> prefix = {})
      : sim_(std::move(args), std::move(prefix)) {}

  bool ready() const { return sim_.ready(); }
  const std::string& failure() const { return sim_.failure(); }
  const std::string& pty_path() const { return sim_.ptyPath(); }
  std::string dir() const { return sim_.dir(); }
  std::string control_path() const { return sim_.dir() + "/ctl"; }
  int stdin_fd() const { return sim_.stdinFd(); }

  std::vector<LogLine> Lines() const { return sim_.Events(); }
  // The first line (in log order) that satisfies pred, waiting up to timeout for it.
  std::optional<LogLine> WaitFor(const std::function<bool(const LogLine&)>& pred,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // Waits until at least n lines satisfy pred.
  bool WaitForCount(const std::function<bool(const LogLine&)>& pred, std::size_t n,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  std::size_t Count(const std::function<bool(const LogLine&)>& pred) const;
  // Every byte recorded for one connection, in order.
  Bytes Received(const std::string& port, const std::string& conn) const {
    return sim_.Received(port, std::stoi(conn));
  }

  // Sends sig and waits up to 5 s: the exit status, or -1 when it had to be killed.
  int Stop(int sig = 15) { return sim_.Stop(sig); }

 private:
  testsim::SimProcess sim_;
};

struct RunResult {
  int status = -1;  // exit status; -1 when even SIGTERM did not end it
  std::string out, err;
};
// Runs printer-sim and collects its output: when it has not ended by itself after term_after,
// it gets SIGTERM (and 5 s to end).
RunResult RunSim(const std::vector<std::string>& args,
                 std::chrono::milliseconds term_after = std::chrono::seconds(5));

// Blocking TCP client with Nagle off, so every send leaves as its own segment.
platform::UniqueFd ConnectTcp(const std::string& addr, std::uint16_t port, int* error = nullptr);
void SendAll(int fd, const Bytes& bytes);
// Reads until max bytes arrived, the peer closed, or timeout passed.
Bytes RecvFor(int fd, std::size_t max, std::chrono::milliseconds timeout);
// Writes one line to a Unix stream socket and returns the answer line.
std::string ControlRequest(const std::string& path, const std::string& line);
// Runs a command (no shell) and returns its exit status; output into *out when given.
int Run(const std::vector<std::string>& argv, std::string* out = nullptr);

}  // namespace simtest
