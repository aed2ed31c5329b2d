/*
 * Moves tasks from a bounded queue to the sink on one thread, and logs what the sink wrote. One
 * mutex guards the queue and the busy and stop flags. One condition variable serves the thread
 * waiting for work, callers waiting for room and WaitIdle, which is why every change notifies all
 * waiters.
 */
#include "tools/printer-sim/render_worker.h"

#include "tools/printer-sim/sockets.h"

namespace printersim {

// thread_ is the last member declared, so Loop starts when everything it uses has been built.
RenderWorker::RenderWorker(PaperSink& sink, EventLog& log, std::size_t capacity)
    : sink_(sink), log_(log), capacity_(capacity), wake_(WakeFd()), thread_([this] { Loop(); }) {}

RenderWorker::~RenderWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool RenderWorker::TryPush(RenderTask& task) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= capacity_) return false;
    queue_.push_back(std::move(task));
  }
  changed_.notify_all();
  return true;
}

void RenderWorker::Push(RenderTask task) {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.size() < capacity_; });
    queue_.push_back(std::move(task));
  }
  changed_.notify_all();
}

void RenderWorker::Acknowledge() {
  if (wake_.valid()) Drain(wake_.get());
}

void RenderWorker::WaitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

void RenderWorker::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything is drawn
    RenderTask task = std::move(queue_.front());
    queue_.pop_front();
    // Set under the same lock as the pop, so WaitIdle never sees an empty queue while the last
    // task is still to be drawn.
    busy_ = true;
    // Drawing runs without the lock, so tasks can be queued meanwhile.
    lock.unlock();
    changed_.notify_all();
    if (wake_.valid()) Wake(wake_.get());
    Draw(task);
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

void RenderWorker::Draw(RenderTask& task) {
  if (!task.done) {
    sink_.Printed(task.job, task.items);
    return;
  }
  std::string error;
  std::string file = sink_.JobDone(task.job, task.items, &error);
  if (!error.empty()) {
    log_.Emit("error", {{"what", "paper"}, {"msg", error}});
    return;
  }
  if (file.empty()) return;
  Fields f = std::move(task.fields);
  f.emplace_back("file", file);
  log_.Emit("paper", f);
}

}  // namespace printersim
