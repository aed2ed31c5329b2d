// The virtual printer's event loop: listeners, connections, the serial pty, the control channel.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"
#include "tools/printer-sim/config_scanner.h"
#include "tools/printer-sim/event_log.h"
#include "tools/printer-sim/interpret_worker.h"
#include "tools/printer-sim/options.h"
#include "tools/printer-sim/paper/escpos_interpreter.h"
#include "tools/printer-sim/paper_sink.h"
#include "tools/printer-sim/pty_port.h"
#include "tools/printer-sim/render_worker.h"
#include "tools/printer-sim/status_responder.h"
#include "tools/printer-sim/stream_watch.h"

namespace printersim {

class Sim {
 public:
  // paper may be null: the received bytes are still read as a printer reads them and logged.
  Sim(Options options, EventLog& log, PaperSink* paper = nullptr);
  ~Sim();

  // Opens the listeners, the pty and the control channel. False with a reason when one of them
  // cannot be had.
  bool Start(std::string* why);
  // Serves until SIGTERM or SIGINT. Returns the exit status.
  int Run();
  // Items are also handed to the paper sink as they come off the printer (a live window).
  void set_live_view(bool on) { live_view_ = on; }
  // How the GS ( k size query measures a symbol (the drawing side's encoder).
  void set_symbol_sizer(paper::SymbolSizer sizer) { sizer_ = sizer; }

  // The most one read takes from a connection: a whole TCP window at a time, so that a fast sender
  // costs few system calls per megabyte; it is also the most one rx line holds.
  static constexpr std::size_t kReadSize = 64 * 1024;
  // Pictures waiting to be drawn before the connections that make more are paused.
  static constexpr std::size_t kRenderQueue = 8;

 private:
  using Clock = std::chrono::steady_clock;

  static constexpr int kPtyConn = 0;
  static constexpr std::size_t kMaxConnections = 128;
  static constexpr std::size_t kMaxPendingReplies = 64;
  static constexpr std::size_t kMaxControlLine = 512;

  struct Conn {
    explicit Conn(const std::string& guard) : config(guard) {}
    int id = 0;
    std::uint16_t port = 0;  // 0 for the pty
    bool is_pty = false;
    platform::UniqueFd owned;  // none for the pty, whose descriptor the PtyPort keeps
    int fd = -1;
    std::uint32_t local_addr = 0;
    std::size_t received = 0;
    bool preamble_ok = false;
    ConfigScanner config;
    StatusQueryScanner query;
    StatusRequestScanner requests;
    std::uint8_t asb = 0;  // the groups GS a enabled on this connection
    ConfirmWatch confirm;
    std::deque<std::pair<Clock::time_point, Bytes>> replies;
    // The answers of this side and of the interpreter's thread go out one whole answer at a time.
    std::mutex send;
    // Made with the first bytes to interpret; its thread ends before the connection goes.
    std::unique_ptr<InterpretWorker> worker;
    bool no_interpreter = false;
    // Ended: no longer read, gone once its interpreter has read everything before the end.
    bool closing = false;
    std::string close_by, close_reason;
  };

  struct Listener {
    std::uint16_t port;
    platform::UniqueFd fd;
  };

  struct ControlClient {
    platform::UniqueFd owned;
    int fd = -1;
    bool is_stdin = false;
    std::string line;
    bool overlong = false;
  };

  struct PendingAddress {
    std::array<std::uint8_t, 4> value;
    std::uint32_t local_addr;
    Clock::time_point due;
  };

  enum class Kind { kSignal, kListener, kConn, kControlListener, kControl, kRender, kWorkers };

  bool OpenListeners(std::string* why);
  void Accept(Listener& l);
  void ReadConn(int id);
  void HandleBytes(Conn& c, std::span<const std::uint8_t> bytes);
  void HandleConfig(Conn& c, const ConfigCommand& cmd);
  // Null when no thread could be had for it.
  InterpretWorker* Worker(Conn& c);
  paper::PrinterSettings Printer() const;
  void ActOnAddress(Conn& c, const std::array<std::uint8_t, 4>& value);
  void ActOnId(Conn& c, const std::array<std::uint8_t, 4>& tail);
  void QueueReply(Conn& c);
  void SendReply(Conn& c, const Bytes& reply, const char* what);
  void HandleRequest(Conn& c, const StatusRequest& r);
  void ChangeState(const PrinterState& next, const char* source);
  void LogState(const char* source);
  void CloseConn(int id, const std::string& by, const std::string& reason);
  void FinishClose(int id);
  void FinishClosed();
  void Reboot();
  void FinishReboot();
  void AcceptControl(std::size_t index);
  void ReadControl(int id);
  std::string RunControlLine(const std::string& line);
  void CheckLineSettings();
  std::optional<Clock::time_point> NextDeadline() const;
  void RunDueReplies();
  Fields ConnFields(const Conn& c) const;

  Options opts_;
  EventLog& log_;
  PaperSink* paper_ = nullptr;
  std::uint32_t bind_addr_ = 0;
  platform::UniqueFd signals_;
  std::vector<Listener> listeners_;
  std::map<int, std::unique_ptr<Conn>> conns_;
  int next_conn_id_ = 1;
  std::unique_ptr<PtyPort> pty_;
  Fields last_line_settings_;
  Clock::time_point next_line_check_{};
  std::vector<std::pair<std::string, platform::UniqueFd>> control_listeners_;
  std::map<int, ControlClient> controls_;
  int next_control_id_ = 1;
  Bytes status_;
  PrinterState state_;
  PrinterIdentity identity_;
  bool live_view_ = false;
  paper::SymbolSizer sizer_ = nullptr;
  std::vector<std::uint8_t> read_buf_;
  std::unique_ptr<RenderWorker> render_;
  platform::UniqueFd workers_wake_;  // an interpreter has room again or has ended
  std::optional<std::size_t> reply_bytes_;
  unsigned reply_delay_ms_ = 0;
  std::optional<PendingAddress> pending_address_;
  bool rebooting_ = false;
  bool stop_ = false;
};

}  // namespace printersim
