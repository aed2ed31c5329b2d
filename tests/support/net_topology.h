// Building small network topologies for tests: named namespaces, veth pairs between the test's
// own (private, see netns.h) namespace and a named one, addresses, and code run inside a
// namespace. Everything made here is removed again by the destructors.
//
//   NETNS_OR_SKIP();                                   // the test's private namespace
//   testnet::NamedNetns printer("printer");            // `ip netns add printer-<pid>`
//   testnet::VethPair cable("vh0", printer, "vp0");    // vh0 here, vp0 inside printer
//   cable.AddLocalAddress("10.1.2.30/24");
//   cable.AddPeerAddress("10.1.2.40/24");
//   cable.Up();
//   int rc = printer.RunIn([] { /* runs inside the namespace, in a child */ return 0; });
//
// Commands go to iproute2's `ip` (argv, no shell). Failures are reported by ok()/error() or by
// the result; nothing throws.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testnet {

// Runs a program (searched in PATH, no shell) and waits. Returns its exit status, or -1 when it
// could not be started or did not exit normally. stdout and stderr go to *output when given.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// `ip ARGS...` in the caller's namespace; true on exit status 0. On failure *output holds
// what ip said.
bool Ip(const std::vector<std::string>& args, std::string* output = nullptr);
// What `ip ARGS...` prints; a failing command fails the test (with what ip said).
std::string IpOut(const std::vector<std::string>& args);

// A child process; the destructor kills (SIGKILL) and reaps it unless it was waited for.
class ChildProcess {
 public:
  ChildProcess() = default;
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Waits for the child; its exit status, or -1 (killed by a signal, or no child).
  int Wait();

 private:
  pid_t pid_ = -1;
};

// A named network namespace, `<base>-<pid>` so that parallel tests never share one.
class NamedNetns {
 public:
  explicit NamedNetns(const std::string& base);
  ~NamedNetns();  // `ip netns delete`; its links go with it
  NamedNetns(const NamedNetns&) = delete;
  NamedNetns& operator=(const NamedNetns&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  const std::string& name() const { return name_; }

  // `ip -n NAME ARGS...`.
  bool Ip(const std::vector<std::string>& args, std::string* output = nullptr) const;
  // Runs fn in a forked child that has entered this namespace; fn's result, or -1 when the
  // child could not enter it or died.
  int RunIn(const std::function<int()>& fn) const;
  // Starts fn in a forked child inside this namespace and returns once fn has called ready()
  // (or has ended, or 5 s have passed). The child ends with fn's result.
  ChildProcess StartIn(const std::function<int(const std::function<void()>& ready)>& fn) const;

 private:
  std::string name_;
  std::string error_;
  bool ok_ = false;
};

// A veth pair: `local` in the caller's namespace, `peer` inside `ns`. The destructor deletes
// the local end, which takes the peer end with it.
class VethPair {
 public:
  VethPair(const std::string& local, const NamedNetns& ns, const std::string& peer);
  ~VethPair();
  VethPair(const VethPair&) = delete;
  VethPair& operator=(const VethPair&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  int localIndex() const;  // 0 when the local end does not exist

  // "a.b.c.d/len" on either end.
  bool AddLocalAddress(const std::string& cidr);
  bool AddPeerAddress(const std::string& cidr);
  // "02:11:22:33:44:55" as the peer end's hardware address.
  bool SetPeerMac(const std::string& mac);
  // Both ends up.
  bool Up();

 private:
  bool Note(bool ok, const std::string& output);
  std::string local_;
  std::string peer_;
  const NamedNetns& ns_;
  std::string error_;
  bool ok_ = false;
};

}  // namespace testnet
