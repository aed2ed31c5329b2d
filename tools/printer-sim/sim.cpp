/*
 * Runs the simulated printer from one poll loop. Start opens the listeners, the pty and the
 * control channels; Run then waits for events and hands received bytes to the command parsers and
 * to an interpreter thread for each connection that needs one. Interpreters pass their jobs to a
 * shared render worker. Closing has two steps: a connection is marked first and removed once its
 * interpreter has finished. Control lines change the status, state and reply settings that later
 * answers use.
 */
#include "tools/printer-sim/sim.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "tools/printer-sim/control_command.h"
#include "tools/printer-sim/delayed_ack.h"
#include "tools/printer-sim/gbk_text.h"
#include "tools/printer-sim/hex.h"
#include "tools/printer-sim/net_apply.h"
#include "tools/printer-sim/signals.h"
#include "tools/printer-sim/sockets.h"

namespace printersim {

namespace {

// The pty has no poll event in this loop for changed line settings, so they are read and compared
// at this pace.
constexpr auto kLineCheckPeriod = std::chrono::milliseconds(100);

std::string Dotted(const std::array<std::uint8_t, 4>& v) {
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
         std::to_string(v[3]);
}

std::string Colons(std::span<const std::uint8_t> v) {
  std::string out;
  for (std::uint8_t b : v) {
    if (!out.empty()) out += ':';
    out += ToHex(std::span<const std::uint8_t>(&b, 1));
  }
  return out;
}

std::uint32_t Value(const std::array<std::uint8_t, 4>& v) {
  return std::uint32_t{v[0]} << 24 | std::uint32_t{v[1]} << 16 | std::uint32_t{v[2]} << 8 | v[3];
}

}  // namespace

// The status, reply length and reply delay are copied out of the options because control lines
// change them while the loop runs; opts_ keeps the values from the start.
Sim::Sim(Options options, EventLog& log, PaperSink* paper)
    : opts_(std::move(options)),
      log_(log),
      paper_(paper),
      status_(opts_.status),
      reply_bytes_(opts_.reply_bytes),
      reply_delay_ms_(opts_.reply_delay_ms) {
  read_buf_.resize(kReadSize);
  workers_wake_ = WakeFd();
  identity_.product = opts_.model;
  identity_.font = opts_.cjk == CjkSet::kBig5 ? "TAIWAN BIG5" : "CHINA GBK";
}

// Closing a Unix socket leaves its name in the file system, so each path that was listened on is
// removed here.
Sim::~Sim() {
  for (auto& [path, fd] : control_listeners_) unlink(path.c_str());
}

Fields Sim::ConnFields(const Conn& c) const {
  return {{"port", c.is_pty ? "pty" : std::to_string(c.port)}, {"conn", std::to_string(c.id)}};
}

// Opens everything in a fixed order and prints "ready" last, so a script that waits for that line
// can connect at once. The first step that fails ends the start with its reason in *why.
bool Sim::Start(std::string* why) {
  auto bind = ParseIpv4(opts_.bind);
  if (!bind) {
    *why = "--bind: not an IPv4 address: " + opts_.bind;
    return false;
  }
  bind_addr_ = *bind;
  if (!opts_.netns_apply.empty() && !InOwnNetns(why)) return false;
  // Taken before any interpreter or render thread exists, so that those threads inherit the
  // blocked signals and the descriptor receives them.
  signals_ = TakeExitSignals(why);
  if (!signals_.valid()) return false;

  log_.Emit("start", {{"model", opts_.model},
                      {"dots", std::to_string(opts_.WidthDots())},
                      {"cjk", opts_.cjk == CjkSet::kBig5 ? "big5" : "gbk"},
                      {"setup-port", std::to_string(opts_.SetupPort())},
                      {"apply", opts_.netns_apply.empty() ? "no" : opts_.netns_apply}});
  log_.Emit("status", {{"hex", ToHex(status_)}, {"source", "start"}});
  LogState("start");

  if (opts_.refuse) {
    log_.Emit("refuse", {});
  } else if (!OpenListeners(why)) {
    return false;
  }

  if (opts_.pty) {
    pty_ = std::make_unique<PtyPort>();
    if (!pty_->Open(why)) return false;
    auto c = std::make_unique<Conn>(opts_.guard);
    c->id = kPtyConn;
    c->is_pty = true;
    // Borrowed and not stored in owned: pty_ keeps the master, so removing this connection does
    // not close it.
    c->fd = pty_->master();
    conns_[kPtyConn] = std::move(c);
    std::printf("pty=%s\n", pty_->slave_path().c_str());
    // Standard output is buffered in full when it is a pipe, and a reader waiting for the path
    // would otherwise not get it yet.
    std::fflush(stdout);
    log_.Emit("pty", {{"path", pty_->slave_path()}});
    CheckLineSettings();
  }

  for (const std::string& path : opts_.controls) {
    if (path == "-") {
      ControlClient cc;
      cc.fd = STDIN_FILENO;
      // Standard input is not owned, so dropping this client leaves it open. The flag also stops
      // answers from being written to it.
      cc.is_stdin = true;
      controls_.emplace(next_control_id_++, std::move(cc));
      log_.Emit("control", {{"path", "-"}});
      continue;
    }
    platform::UniqueFd fd = ListenUnix(path, why);
    if (!fd.valid()) return false;
    control_listeners_.emplace_back(path, std::move(fd));
    log_.Emit("control", {{"path", path}});
  }

  std::printf("ready\n");
  std::fflush(stdout);
  log_.Emit("ready", {});
  return true;
}

// Also runs at the end of a reboot, and so uses bind_addr_, which may have changed, instead of the
// option. A port of 0 is left closed.
bool Sim::OpenListeners(std::string* why) {
  for (std::uint16_t port : {opts_.port_print, opts_.port_config}) {
    if (port == 0) continue;
    platform::UniqueFd fd = ListenTcp(bind_addr_, port, why);
    if (!fd.valid()) return false;
    listeners_.push_back({port, std::move(fd)});
    log_.Emit("listen", {{"addr", Ipv4Text(bind_addr_)}, {"port", std::to_string(port)}});
  }
  return true;
}

void Sim::Accept(Listener& l) {
  auto a = AcceptTcp(l.fd.get());
  if (!a) return;
  auto c = std::make_unique<Conn>(opts_.guard);
  c->id = next_conn_id_++;
  c->port = l.port;
  // Read before the move on the next line, which hands the descriptor's ownership to the
  // connection.
  c->fd = a->fd.get();
  c->owned = std::move(a->fd);
  c->local_addr = a->local_addr;
  if (opts_.delay_acks) DelayAcks(c->fd);
  Fields f = ConnFields(*c);
  f.emplace_back("peer", a->peer);
  f.emplace_back("local", Ipv4Text(a->local_addr));
  log_.Emit("accept", f);
  int id = c->id;
  // Counted before the new connection goes in, and without the pty. Connections still waiting for
  // their interpreter count too. One over the limit is accepted, logged and then closed, so the
  // peer sees a close and not a refusal.
  std::size_t tcp_conns = conns_.size() - (conns_.count(kPtyConn) ? 1 : 0);
  conns_[id] = std::move(c);
  if (tcp_conns >= kMaxConnections) {
    CloseConn(id, "sim", "limit");
  } else if (opts_.close_after && *opts_.close_after == 0) {
    CloseConn(id, "sim", "close-after");
  }
}

// Looks the connection up by id because an earlier event of the same poll round may have closed or
// removed it.
void Sim::ReadConn(int id) {
  auto it = conns_.find(id);
  if (it == conns_.end() || it->second->closing) return;
  Conn& c = *it->second;
  std::size_t limit = read_buf_.size();
  // Never reads past the limit: with close_after at 100 and 60 bytes received, at most 40 are
  // taken. The subtraction cannot wrap, because a connection that reaches the limit is marked
  // closing below and returns above.
  if (opts_.close_after && !c.is_pty) limit = std::min(limit, *opts_.close_after - c.received);
  long n = ReadSome(c.fd, std::span<std::uint8_t>(read_buf_.data(), limit));
  if (opts_.delay_acks && !c.is_pty) DelayAcks(c.fd);
  if (n == 0 && !c.is_pty) {
    CloseConn(id, "peer", "end");
    return;
  }
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    if (c.is_pty) return;  // EIO while no program has the slave open: nothing arrived
    // Saved first, since the calls made while closing may overwrite errno.
    std::string err = ErrnoText();
    CloseConn(id, "peer", err);
    return;
  }
  if (n == 0) return;
  c.received += static_cast<std::size_t>(n);
  // Checked before the bytes are logged, so a change of baud rate or parity appears ahead of the
  // data that came with it.
  if (c.is_pty) CheckLineSettings();
  {
    HeldFlush held(log_);
    HandleBytes(c, std::span<const std::uint8_t>(read_buf_.data(), static_cast<std::size_t>(n)));
  }
  // Waits until the whole read has been handled. Reboot closes the TCP connections and may destroy
  // c, so nothing after it may use c.
  if (pending_address_ && !rebooting_) {
    Reboot();
    return;
  }
  if (opts_.close_after && !c.is_pty && c.received >= *opts_.close_after) {
    CloseConn(id, "sim", "close-after");
  }
}

// Gives the same bytes to each parser in turn. The log therefore shows the raw data first, then
// status answers, configuration, confirm texts and status replies, whatever their order within the
// read.
void Sim::HandleBytes(Conn& c, std::span<const std::uint8_t> bytes) {
  log_.EmitHex("rx", ConnFields(c), "hex", bytes);
  // Status requests first: a real printer answers them as they arrive, before it prints.
  for (const StatusRequest& r : c.requests.Feed(bytes)) HandleRequest(c, r);
  for (const ConfigCommand& cmd : c.config.Feed(bytes)) HandleConfig(c, cmd);
  for (const Bytes& text : c.confirm.Feed(bytes)) {
    Fields f = ConnFields(c);
    f.emplace_back("text", GbkToUtf8(text));
    log_.Emit("confirm", f);
  }
  // Feed returns how many queries these bytes completed, and each one gets its own reply.
  for (std::size_t q = c.query.Feed(bytes); q > 0; --q) QueueReply(c);
  // The print stage reads the bytes on its own thread, in order, behind the answers above.
  if (opts_.record_only) return;
  if (InterpretWorker* w = Worker(c)) w->Push(bytes);
}

// Creates the interpreter at the first bytes, so a connection that sends nothing costs no thread.
// Returns null when the thread could not be started; no_interpreter then prevents another attempt
// at every read.
InterpretWorker* Sim::Worker(Conn& c) {
  if (!c.worker && !c.no_interpreter) {
    InterpretWorker::Setup s;
    s.printer = Printer();
    s.conn = ConnFields(c);
    s.job = {c.id, c.is_pty ? "pty" : std::to_string(c.port), 1, ""};
    s.log = &log_;
    s.render = render_.get();
    s.live_view = live_view_;
    // The reference to c stays good: the map holds connections by pointer, so their addresses
    // survive changes to it, and the worker is ended before its connection is erased.
    s.answer = [this, &c](const Bytes& bytes, const std::string& what) {
      SendReply(c, bytes, what.c_str());
    };
    s.wake_fd = workers_wake_.get();
    try {
      c.worker = std::make_unique<InterpretWorker>(std::move(s));
    } catch (const std::system_error& e) {
      // No thread to be had (a process or memory limit): the connection is still received,
      // logged and answered, only not printed.
      c.no_interpreter = true;
      Fields f = ConnFields(c);
      f.emplace_back("what", "interpreter");
      f.emplace_back("msg", e.what());
      log_.Emit("error", f);
    }
  }
  return c.worker.get();
}

paper::PrinterSettings Sim::Printer() const {
  return {opts_.WidthDots(),
          opts_.cjk == CjkSet::kBig5 ? paper::CjkSet::kBig5 : paper::CjkSet::kGbk, nullptr, sizer_};
}

void Sim::LogState(const char* source) {
  log_.Emit("state", {{"cover", state_.cover_open ? "open" : "closed"},
                      {"paper", PaperLevelName(state_.paper)},
                      {"drawer", state_.drawer_high ? "high" : "low"},
                      {"error", PrinterErrorName(state_.error)},
                      {"offline", state_.Offline() ? "1" : "0"},
                      {"source", source}});
}

// The difference is taken before state_ is overwritten. The new state is logged even when nothing
// changed, but a block goes only to open connections that enabled one of the changed groups: one
// with kAsbPaper alone gets nothing when only kAsbDrawer changed.
void Sim::ChangeState(const PrinterState& next, const char* source) {
  const std::uint8_t changed = AsbChanges(state_, next);
  state_ = next;
  LogState(source);
  if (changed == 0) return;
  const auto block = AsbBlock(state_);
  const Bytes bytes(block.begin(), block.end());
  for (auto& [id, c] : conns_) {
    if (!c->closing && (c->asb & changed)) SendReply(*c, bytes, "gs-a");
  }
}

// Recover and auto-status act on the printer or the connection and return early. The other kinds
// are questions: AnswerFor builds the bytes from the present state and identity, and an empty
// result is logged as unanswered with nothing sent.
void Sim::HandleRequest(Conn& c, const StatusRequest& r) {
  auto note = [&](const char* name) {
    Fields f = ConnFields(c);
    f.emplace_back("name", name);
    f.emplace_back("value", std::to_string(r.n));
    f.emplace_back("hex", ToHex(r.bytes));
    log_.Emit("command", f);
  };
  switch (r.kind) {
    case StatusRequest::Kind::kRecover: {
      note("recover");
      // Only a recoverable error (the cutter) is cleared; the others stay until the cause goes.
      if (state_.error == PrinterError::kCutter) {
        PrinterState next = state_;
        next.error = PrinterError::kNone;
        ChangeState(next, "recover");
      }
      return;
    }
    case StatusRequest::Kind::kAutoStatus:
      // Keeps just the four groups that ChangeState can report. A value with none of them set
      // turns automatic status off for this connection, and then no block is sent.
      c.asb = r.n & (kAsbDrawer | kAsbOnline | kAsbError | kAsbPaper);
      note("auto-status");
      // Enabling sends the present state at once, so the host starts from a known block.
      if (c.asb) {
        const auto block = AsbBlock(state_);
        SendReply(c, Bytes(block.begin(), block.end()), "gs-a");
      }
      return;
    default:
      break;
  }
  const Bytes answer = AnswerFor(r, state_, identity_);
  if (answer.empty()) {
    note("unanswered");
    return;
  }
  // The label for the log names the command and, where it has one, its parameter: a real-time
  // status request with n = 2 becomes "dle-eot-2".
  std::string what;
  switch (r.kind) {
    case StatusRequest::Kind::kRealTimeStatus:
      what = "dle-eot-" + std::to_string(r.n);
      break;
    case StatusRequest::Kind::kPowerOff:
      what = "dle-dc4-2";
      break;
    case StatusRequest::Kind::kClearBuffers:
      what = "dle-dc4-8";
      break;
    case StatusRequest::Kind::kPaperStatus:
      what = "gs-r-" + std::to_string(r.n);
      break;
    default:
      what = "gs-i-" + std::to_string(r.n);
      break;
  }
  SendReply(c, answer, what.c_str());
}

// Decides whether a configuration command counts on this model, port and connection. Either it is
// logged as ignored with one reason, or it is logged as accepted and acted on.
void Sim::HandleConfig(Conn& c, const ConfigCommand& cmd) {
  const bool long_form = cmd.form == ConfigForm::kPreamble ||
                         cmd.form == ConfigForm::kLongAddress || cmd.form == ConfigForm::kLongId;
  const bool setup_port = !c.is_pty && opts_.SetupPort() != 0 && c.port == opts_.SetupPort();
  std::string reason;
  // The first test that fails gives the reason, so the order matters to whoever reads the log: a
  // long command on a model with short forms says "model" even when it also came in on the wrong
  // port.
  if (long_form != opts_.LongForms()) {
    reason = "model";
  } else if (!setup_port) {
    reason = "port";
  } else if (cmd.form == ConfigForm::kPreamble && !cmd.guard_ok) {
    reason = "guard";
  } else if (long_form && cmd.form != ConfigForm::kPreamble && !c.preamble_ok) {
    reason = "no-preamble";
  } else if (!cmd.fixed_ok) {
    reason = "id-prefix";
  }
  Fields f = ConnFields(c);
  f.emplace_back("form", ConfigFormName(cmd.form));
  if (!reason.empty()) {
    f.emplace_back("reason", reason);
    f.emplace_back("hex", ToHex(cmd.raw));
    log_.Emit("ignored", f);
    return;
  }
  switch (cmd.form) {
    case ConfigForm::kPreamble:
      // Stays set for the rest of the connection, so one good preamble admits all the long
      // commands that follow it there. A new connection has to send its own.
      c.preamble_ok = true;
      f.emplace_back("cmd", "preamble");
      log_.Emit("config", f);
      return;
    case ConfigForm::kLongAddress:
    case ConfigForm::kShortAddress:
      f.emplace_back("cmd", "set-address");
      f.emplace_back("value", Dotted(cmd.value));
      log_.Emit("config", f);
      ActOnAddress(c, cmd.value);
      return;
    case ConfigForm::kLongId:
    case ConfigForm::kShortId:
      f.emplace_back("cmd", "set-id");
      f.emplace_back("value", Colons(cmd.value));
      log_.Emit("config", f);
      ActOnId(c, cmd.value);
      return;
  }
}

// Records the new address without applying it. Without an interface to apply to, it is just
// logged. A second address in the same read replaces the first, while one that arrives during a
// reboot is dropped.
void Sim::ActOnAddress(Conn& c, const std::array<std::uint8_t, 4>& value) {
  if (opts_.netns_apply.empty()) {
    log_.Emit("would-apply", {{"what", "address"}, {"value", Dotted(value)}});
    return;
  }
  if (rebooting_) return;
  // The reboot starts once this read is handled: later commands in the same read still count.
  pending_address_ = PendingAddress{value, c.local_addr,
                                    Clock::now() + std::chrono::milliseconds(opts_.reboot_ms)};
}

// Unlike an address, a new hardware tail is applied at once: no reboot follows and the connections
// stay open.
void Sim::ActOnId(Conn&, const std::array<std::uint8_t, 4>& tail) {
  if (opts_.netns_apply.empty()) {
    log_.Emit("would-apply", {{"what", "id"}, {"value", Colons(tail)}});
    return;
  }
  std::string why;
  if (auto change = SetHardwareTail(opts_.netns_apply, tail, &why)) {
    log_.Emit("apply", {{"what", "id"},
                        {"if", opts_.netns_apply},
                        {"old", change->old_mac},
                        {"new", change->new_mac}});
  } else {
    log_.Emit("error", {{"what", "id"}, {"msg", why}});
  }
}

// Plays the time the printer is away: TCP connections and listeners close and stay closed until
// FinishReboot. The pty stays, as does pending_address_, whose due time tells the loop when to
// come back.
void Sim::Reboot() {
  rebooting_ = true;
  log_.Emit("reboot", {{"ms", std::to_string(opts_.reboot_ms)}});
  // The ids are gathered first because CloseConn may erase from conns_, which would break a loop
  // running over it.
  std::vector<int> ids;
  for (const auto& [id, c] : conns_) {
    if (!c->is_pty) ids.push_back(id);
  }
  for (int id : ids) CloseConn(id, "sim", "reboot");
  for (const Listener& l : listeners_) {
    log_.Emit("unlisten", {{"port", std::to_string(l.port)}});
  }
  listeners_.clear();
}

// Swaps the address and opens the ports again. The listeners return even when the swap failed, so
// the printer is then reachable at its old address.
void Sim::FinishReboot() {
  PendingAddress p = *pending_address_;
  pending_address_.reset();
  rebooting_ = false;
  std::string why;
  if (auto change = ReplaceIpv4Address(opts_.netns_apply, p.local_addr, Value(p.value), &why)) {
    log_.Emit("apply", {{"what", "address"},
                        {"if", opts_.netns_apply},
                        {"old", change->old_address},
                        {"new", change->new_address}});
    // A listener bound to the replaced address has to follow it, or the bind below would ask for
    // an address that is gone. With 0, which means all addresses, nothing has to change.
    if (bind_addr_ != 0 && bind_addr_ == p.local_addr) bind_addr_ = Value(p.value);
  } else {
    log_.Emit("error", {{"what", "address"}, {"msg", why}});
  }
  if (!opts_.refuse && !OpenListeners(&why)) {
    log_.Emit("error", {{"what", "listen"}, {"msg", why}});
  }
}

// reply_bytes_ can shorten the status but not lengthen it: for a status of 4 bytes, 2 sends the
// first two, 9 sends all four, and 0 sends nothing but still logs a "tx" line.
void Sim::QueueReply(Conn& c) {
  Bytes reply = status_;
  if (reply_bytes_ && *reply_bytes_ < reply.size()) reply.resize(*reply_bytes_);
  if (reply_delay_ms_ == 0) {
    SendReply(c, reply, "esc-v");
    return;
  }
  if (c.replies.size() >= kMaxPendingReplies) {
    Fields f = ConnFields(c);
    f.emplace_back("reason", "too-many-pending");
    log_.Emit("dropped", f);
    return;
  }
  // The bytes are fixed now, so a status set by a control line during the delay applies to later
  // queries and not to this reply.
  c.replies.emplace_back(Clock::now() + std::chrono::milliseconds(reply_delay_ms_),
                         std::move(reply));
}

// The lock keeps an answer from the interpreter and one from the loop from mixing on the wire, and
// keeps each "tx" line in the order of sending. A short or failed send is logged and not tried
// again.
void Sim::SendReply(Conn& c, const Bytes& reply, const char* what) {
  std::lock_guard lock(c.send);
  Fields f = ConnFields(c);
  f.emplace_back("what", what);
  f.emplace_back("hex", ToHex(reply));
  if (!reply.empty()) {
    long n = SendSome(c.fd, reply, !c.is_pty);
    if (n != static_cast<long>(reply.size())) {
      f.emplace_back("error", n < 0 ? ErrnoText() : "short write " + std::to_string(n));
    }
  }
  log_.Emit("tx", f);
}

// Sends from the front while replies are due, so queued replies keep their order even if the delay
// was shortened after the first was queued. Those of a closing connection are not sent.
void Sim::RunDueReplies() {
  auto now = Clock::now();
  for (auto& [id, c] : conns_) {
    if (c->closing) continue;
    while (!c->replies.empty() && c->replies.front().first <= now) {
      Bytes reply = std::move(c->replies.front().second);
      c->replies.pop_front();
      SendReply(*c, reply, "esc-v");
    }
  }
}

// First step of closing. A second call for the same connection does nothing, so the first party
// and reason are the ones logged. The connection may be gone on return, so callers must not use a
// reference to it afterwards.
void Sim::CloseConn(int id, const std::string& by, const std::string& reason) {
  auto it = conns_.find(id);
  if (it == conns_.end() || it->second->closing) return;
  Conn& c = *it->second;
  // A confirm text cut off by the close is still logged, marked as partial.
  if (auto partial = c.confirm.TakePartial()) {
    Fields f = ConnFields(c);
    f.emplace_back("text", GbkToUtf8(*partial));
    f.emplace_back("partial", "1");
    log_.Emit("confirm", f);
  }
  c.closing = true;
  c.close_by = by;
  c.close_reason = reason;
  // The connection stays open until its interpreter has read all it received: a query near the
  // end still gets its answer, and a peer that waits for the close knows the job was read.
  if (c.worker) {
    c.worker->End("close");
    // FinishClosed completes the close in a later round, once the interpreter has finished.
    if (!c.worker->Finished()) return;
  }
  FinishClose(id);
}

void Sim::FinishClose(int id) {
  auto it = conns_.find(id);
  if (it == conns_.end()) return;
  Conn& c = *it->second;
  Fields f = ConnFields(c);
  f.emplace_back("by", c.close_by);
  f.emplace_back("reason", c.close_reason);
  f.emplace_back("bytes", std::to_string(c.received));
  // Has to come before the erase, because the interpreter's answers use the connection. Coming
  // before the log line too, it leaves "close" as the last word on this connection.
  c.worker.reset();  // its thread has ended or ends now
  log_.Emit("close", f);
  conns_.erase(it);
}

// Runs in each round of the loop to remove connections whose interpreter has finished since they
// were marked. The ids are gathered first because FinishClose erases from the map.
void Sim::FinishClosed() {
  std::vector<int> done;
  for (const auto& [id, c] : conns_) {
    if (c->closing && (!c->worker || c->worker->Finished())) done.push_back(id);
  }
  for (int id : done) FinishClose(id);
}

void Sim::AcceptControl(std::size_t index) {
  auto fd = AcceptUnix(control_listeners_[index].second.get());
  if (!fd) return;
  ControlClient cc;
  cc.fd = fd->get();
  cc.owned = std::move(*fd);
  controls_.emplace(next_control_id_++, std::move(cc));
}

// Collects bytes into lines across reads, since a command may arrive in pieces or several may come
// in one read. Each complete line is run in order and, except on standard input, answered with one
// line.
void Sim::ReadControl(int id) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return;
  ControlClient& cc = it->second;
  std::uint8_t buf[1024];
  long n = ReadSome(cc.fd, buf);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (n <= 0) {
    // End of input: a last line without its line feed still counts.
    if (!cc.line.empty() && !cc.overlong) RunControlLine(cc.line);
    controls_.erase(it);
    return;
  }
  for (long i = 0; i < n; ++i) {
    char ch = static_cast<char>(buf[i]);
    if (ch != '\n') {
      // A line past the limit is swallowed up to its line feed and answered with one error. It is
      // never run in its shortened form, which could be a different, valid command.
      if (cc.line.size() < kMaxControlLine)
        cc.line.push_back(ch);
      else
        cc.overlong = true;
      continue;
    }
    std::string answer = cc.overlong ? "error line too long" : RunControlLine(cc.line);
    cc.line.clear();
    cc.overlong = false;
    if (!cc.is_stdin) {
      answer += '\n';
      SendSome(cc.fd,
               std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(answer.data()),
                                             answer.size()),
               true);
    }
  }
}

// Runs one command and returns its answer, "ok" or "error" with the parser's message. The settings
// belong to the printer and not to the client, so they affect all connections from then on.
std::string Sim::RunControlLine(const std::string& line) {
  ControlCommand cmd = ParseControlCommand(line);
  if (auto* s = std::get_if<SetStatus>(&cmd)) {
    status_ = s->status;
    log_.Emit("status", {{"hex", ToHex(status_)}, {"source", "control"}});
  } else if (auto* b = std::get_if<SetReplyBytes>(&cmd)) {
    reply_bytes_ = b->bytes;
    log_.Emit("setting",
              {{"name", "reply-bytes"}, {"value", b->bytes ? std::to_string(*b->bytes) : "off"}});
  } else if (auto* st = std::get_if<SetState>(&cmd)) {
    // Starts from the present state and replaces just the fields the command named. One call to
    // ChangeState then reports them together, so a host gets one block and not one for each field.
    PrinterState next = state_;
    if (st->cover_open) next.cover_open = *st->cover_open;
    if (st->paper) next.paper = *st->paper;
    if (st->drawer_high) next.drawer_high = *st->drawer_high;
    if (st->error) next.error = *st->error;
    ChangeState(next, "control");
  } else if (auto* d = std::get_if<SetReplyDelay>(&cmd)) {
    reply_delay_ms_ = d->ms;
    log_.Emit("setting", {{"name", "reply-delay"}, {"value", std::to_string(d->ms)}});
  } else {
    const auto& e = std::get<ControlError>(cmd);
    log_.Emit("control-error", {{"line", line}, {"msg", e.message}});
    return "error " + e.message;
  }
  return "ok";
}

void Sim::CheckLineSettings() {
  if (!pty_) return;
  // Moved on even when nothing has changed; otherwise the deadline would stay in the past and poll
  // would return at once every time.
  next_line_check_ = Clock::now() + kLineCheckPeriod;
  Fields now = pty_->LineSettings();
  if (now == last_line_settings_) return;
  last_line_settings_ = now;
  Fields f = {{"port", "pty"}};
  f.insert(f.end(), now.begin(), now.end());
  log_.Emit("line", f);
}

// The earliest moment at which the loop has work without any descriptor becoming ready. No value
// means that poll may wait without a limit.
std::optional<Sim::Clock::time_point> Sim::NextDeadline() const {
  std::optional<Clock::time_point> next;
  auto consider = [&](Clock::time_point t) {
    if (!next || t < *next) next = t;
  };
  if (pty_) consider(next_line_check_);
  if (rebooting_ && pending_address_) consider(pending_address_->due);
  bool waiting = false;
  for (const auto& [id, c] : conns_) {
    // The front reply is enough, since RunDueReplies does not look past it. Closing connections
    // are left out because their replies are not sent, and an overdue one would keep the loop
    // spinning.
    if (!c->replies.empty() && !c->closing) consider(c->replies.front().first);
    if (c->worker && (c->closing || !c->worker->HasRoom())) waiting = true;
  }
  // Without the wake-up descriptor the interpreters are looked at every 10 ms instead.
  if (!workers_wake_.valid() && waiting) consider(Clock::now() + std::chrono::milliseconds(10));
  return next;
}

// Returns 0 after an exit signal and 1 when poll fails. The render worker is made before the loop,
// since each interpreter gets a pointer to it when it is created.
int Sim::Run() {
  if (paper_) render_ = std::make_unique<RenderWorker>(*paper_, log_, kRenderQueue);
  std::vector<pollfd> fds;
  std::vector<std::pair<Kind, int>> targets;
  while (!stop_) {
    // Both lists are rebuilt in every round and filled in step, so targets[i] says what fds[i]
    // belongs to.
    fds.clear();
    targets.clear();
    auto add = [&](int fd, short events, Kind kind, int id) {
      fds.push_back({fd, events, 0});
      targets.emplace_back(kind, id);
    };
    add(signals_.get(), POLLIN, Kind::kSignal, 0);
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
      add(listeners_[i].fd.get(), POLLIN, Kind::kListener, static_cast<int>(i));
    }
    if (render_ && render_->wake_fd() >= 0) add(render_->wake_fd(), POLLIN, Kind::kRender, 0);
    if (workers_wake_.valid()) add(workers_wake_.get(), POLLIN, Kind::kWorkers, 0);
    for (const auto& [id, c] : conns_) {
      // A peer that has hung up stays readable, so polling a closing connection would wake the
      // loop again and again while its interpreter finishes.
      if (c->closing) continue;
      // Paused while its interpreter has a full queue: the sender waits in TCP's flow control.
      if (c->worker && !c->worker->HasRoom()) continue;
      // Never reading still notices a peer that hung up, so connections do not pile up.
      short events = (opts_.no_read && !c->is_pty) ? POLLRDHUP : POLLIN;
      add(c->fd, events, Kind::kConn, id);
    }
    for (std::size_t i = 0; i < control_listeners_.size(); ++i) {
      add(control_listeners_[i].second.get(), POLLIN, Kind::kControlListener, static_cast<int>(i));
    }
    for (const auto& [id, cc] : controls_) add(cc.fd, POLLIN, Kind::kControl, id);

    int timeout = -1;
    if (auto next = NextDeadline()) {
      // Rounded up so that poll does not return just before the deadline and spin: 1.2 ms becomes
      // 2. A deadline already past gives 0, and a wait is cut to 60 seconds, after which it is
      // worked out anew.
      auto ms = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
      timeout = static_cast<int>(std::clamp<long long>(ms, 0, 60000));
    }
    int rc = poll(fds.data(), fds.size(), timeout);
    if (rc < 0 && errno != EINTR) {
      log_.Emit("error", {{"what", "poll"}, {"msg", ErrnoText()}});
      return 1;
    }
    // After a timeout or an interrupted poll there are no events to handle, but the timed work
    // below still runs.
    for (std::size_t i = 0; rc > 0 && i < fds.size() && !stop_; ++i) {
      if (fds[i].revents == 0) continue;
      auto [kind, id] = targets[i];
      switch (kind) {
        case Kind::kSignal:
          log_.Emit("exit", {{"signal", ReadSignalName(signals_.get())}});
          stop_ = true;
          break;
        case Kind::kListener: {
          // A reboot earlier in this round may have closed the listeners.
          auto index = static_cast<std::size_t>(id);
          if (index < listeners_.size() && listeners_[index].fd.get() == fds[i].fd) {
            Accept(listeners_[index]);
          }
          break;
        }
        case Kind::kConn:
          // With reading off, the descriptor was watched for a hang-up alone, so an event here
          // means that the peer has gone.
          if (opts_.no_read && id != kPtyConn) {
            CloseConn(id, "peer", "hangup");
          } else {
            ReadConn(id);
          }
          break;
        case Kind::kControlListener:
          AcceptControl(static_cast<std::size_t>(id));
          break;
        case Kind::kControl:
          ReadControl(id);
          break;
        case Kind::kRender:
          render_->Acknowledge();
          break;
        case Kind::kWorkers:
          // Drained before FinishClosed looks at the workers: one that finishes after that look
          // makes the descriptor readable again, so the next poll returns at once.
          Drain(workers_wake_.get());
          break;
      }
    }
    if (stop_) break;
    FinishClosed();
    RunDueReplies();
    if (rebooting_ && pending_address_ && Clock::now() >= pending_address_->due) FinishReboot();
    if (pty_ && Clock::now() >= next_line_check_) CheckLineSettings();
  }
  std::vector<int> ids;
  for (const auto& [id, c] : conns_) {
    if (!c->is_pty) ids.push_back(id);
  }
  // Connections with a busy interpreter are just marked here; the FinishClosed below removes them.
  for (int id : ids) CloseConn(id, "sim", "exit");
  // Every interpreter reads what it was given, then every job is drawn before the printer ends.
  for (auto& [id, c] : conns_) {
    // This reaches the pty as well, which the loop above left open, so its last job ends with
    // "exit".
    if (c->worker) c->worker->End("exit");
  }
  // Waits for each interpreter. With the workers gone, FinishClosed can complete every marked
  // connection.
  for (auto& [id, c] : conns_) c->worker.reset();
  FinishClosed();
  // Last, because the interpreters hold a plain pointer to it. Its destructor draws the jobs still
  // queued before Run returns.
  render_.reset();
  return 0;
}

}  // namespace printersim
