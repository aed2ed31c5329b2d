// The interpreter of one connection on a thread of its own: the connection side receives, logs and
// answers the real-time requests, then hands the bytes over in order through a bounded queue; this
// side reads them as the printer's print stage does, logs what they print, ends the jobs and hands
// them to the drawing thread. The queue holds at most a few reads: when it is full the connection
// is not read until it has room, so a fast sender meets TCP's own flow control instead of growing
// the printer's memory.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "tools/printer-sim/event_log.h"
#include "tools/printer-sim/paper/escpos_interpreter.h"
#include "tools/printer-sim/paper_sink.h"
#include "tools/printer-sim/render_worker.h"

namespace printersim {

class InterpretWorker {
 public:
  struct Setup {
    paper::PrinterSettings printer;
    Fields conn;  // the connection's fields on every line
    JobInfo job;  // the connection and port of every job (seq and end are set here)
    EventLog* log = nullptr;
    RenderWorker* render = nullptr;  // null: nothing is drawn
    bool live_view = false;
    // Sends the bytes a query is answered with on the connection (any thread may call it).
    std::function<void(const paper::Bytes& bytes, const std::string& what)> answer;
    int wake_fd = -1;  // made readable when the queue has room again and when the worker ends
  };

  // Reads of this many bytes at most wait; one more read is refused until one is taken.
  static constexpr std::size_t kQueuedReads = 16;
  // A job longer than this many items is ended and drawn, so that an endless stream cannot keep
  // growing in memory.
  static constexpr std::size_t kMaxJobItems = 4000;

  explicit InterpretWorker(Setup setup);
  ~InterpretWorker();  // ends the stream if End was not called, and waits for the thread
  InterpretWorker(const InterpretWorker&) = delete;
  InterpretWorker& operator=(const InterpretWorker&) = delete;

  // Whether Push takes another read now.
  bool HasRoom() const;
  // The next bytes of the stream (copied). Call only when HasRoom() or the order is kept anyway:
  // a read is never refused, the bound is kept by the caller not reading.
  void Push(std::span<const std::uint8_t> bytes);
  // No more bytes: what is queued is read, a command cut short is shown, the job ends with `end`.
  void End(std::string end);
  // True once End was called and everything before it has been read and handed on.
  bool Finished() const;

 private:
  void Loop();
  void Interpret(std::span<const std::uint8_t> bytes);
  void HandleItems(std::vector<paper::Item>& items);
  void EndJob(const std::string& why);
  void Submit(RenderTask task);

  Setup setup_;
  paper::Interpreter interpreter_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<std::uint8_t>> queue_;
  std::vector<std::vector<std::uint8_t>> spare_;  // emptied reads, their room kept
  bool ended_ = false;
  std::string end_;
  bool finished_ = false;

  // The worker thread's own.
  std::vector<paper::Item> items_;
  std::vector<paper::Item> job_;
  std::size_t job_items_ = 0;
  bool job_marked_ = false;  // something other than feeds
  int job_seq_ = 1;
  std::string batch_;  // log lines not yet written
  Fields cut_fields_[2];

  std::thread thread_;
};

}  // namespace printersim
