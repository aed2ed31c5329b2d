// Draws the paper on a thread of its own, so that a long receipt being drawn never holds up the
// connections: the printer loop hands over tasks through a bounded queue and is told, through a
// descriptor it polls, when the queue has room again. No task is ever dropped: when the queue is
// full the loop keeps the task and stops reading the connection it came from.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"
#include "tools/printer-sim/event_log.h"
#include "tools/printer-sim/paper_sink.h"

namespace printersim {

struct RenderTask {
  JobInfo job;
  std::vector<paper::Item> items;
  bool done = false;  // a finished job (a picture); otherwise items for the live view
  Fields fields;      // what the "paper" line says about the connection
};

class RenderWorker {
 public:
  RenderWorker(PaperSink& sink, EventLog& log, std::size_t capacity);
  ~RenderWorker();  // draws what is queued, then ends the thread
  RenderWorker(const RenderWorker&) = delete;
  RenderWorker& operator=(const RenderWorker&) = delete;

  // False (and task untouched) when the queue is full.
  bool TryPush(RenderTask& task);
  // Waits for room; for the end of the program only.
  void Push(RenderTask task);
  // Readable after a task was taken off the queue; Acknowledge() empties it.
  int wake_fd() const { return wake_.get(); }
  void Acknowledge();
  // Until every queued task has been drawn.
  void WaitIdle();

 private:
  void Loop();
  void Draw(RenderTask& task);

  PaperSink& sink_;
  EventLog& log_;
  const std::size_t capacity_;
  platform::UniqueFd wake_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<RenderTask> queue_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace printersim
