// Stand-ins for printers and ports that misbehave, each as strict as the real part: a listener
// whose queue is full (SYNs are dropped, as by a switched-off printer), a printer that resets the
// connection after a number of bytes, a port held by another process, a port whose far side goes
// away in the middle of a write, and a thread without one of the process's capabilities.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"
#include "tests/support/capability_scope.h"

namespace faulttest {

// Listens on address:port with a queue of one and fills that queue with connections that are
// never accepted: the kernel then drops every further SYN, so a connection attempt hears nothing.
class FullBacklogListener {
 public:
  FullBacklogListener(const char* address, std::uint16_t port);
  bool ok() const { return ok_; }

 private:
  platform::UniqueFd listener_;
  std::vector<platform::UniqueFd> queued_;
  bool ok_ = false;
};

// Accepts one connection on address:port, reads `after` bytes, then resets it (SO_LINGER 0).
class ResettingPeer {
 public:
  ResettingPeer(const char* address, std::uint16_t port, std::size_t after);
  ~ResettingPeer();  // joins its thread
  bool ok() const { return listener_.valid(); }
  // Waits for the thread to end (the reset sent, or nothing came within a few seconds).
  void Join();
  std::size_t received() const { return received_; }

 private:
  platform::UniqueFd listener_;
  std::thread thread_;
  std::atomic<std::size_t> received_ = 0;
};

// Another process that holds a device node open: with flock (the lock a port open asks for) and
// TIOCEXCL on a tty (the kernel then refuses other openers without CAP_SYS_ADMIN).
class HeldByAnotherProcess {
 public:
  explicit HeldByAnotherProcess(const std::string& path);
  ~HeldByAnotherProcess();  // the holder ends and is reaped
  bool ok() const { return pid_ > 0; }

 private:
  void End();
  pid_t pid_ = -1;
  platform::UniqueFd release_;  // closing it ends the holder
};

// Runs action on a thread of its own after delayMs; the destructor joins.
class LaterOnAnotherThread {
 public:
  LaterOnAnotherThread(int delayMs, std::function<void()> action);
  ~LaterOnAnotherThread() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

using testcap::WithoutCapability;

}  // namespace faulttest
