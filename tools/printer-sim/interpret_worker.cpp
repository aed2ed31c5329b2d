#include "tools/printer-sim/interpret_worker.h"

#include <algorithm>

#include "tools/printer-sim/gbk_text.h"
#include "tools/printer-sim/hex.h"
#include "tools/printer-sim/sockets.h"

namespace printersim {

namespace {

// The status query has its tx line and the setup commands their config or ignored line.
bool LoggedElsewhere(const paper::Note& n) {
  return n.name == "status-query" || n.name == "config-preamble" || n.name == "set-address" ||
         n.name == "set-id";
}

}  // namespace

InterpretWorker::InterpretWorker(Setup setup)
    : setup_(std::move(setup)), interpreter_(setup_.printer), thread_([this] { Loop(); }) {}

InterpretWorker::~InterpretWorker() {
  {
    std::lock_guard lock(mutex_);
    if (!ended_) {
      ended_ = true;
      end_ = "exit";
    }
  }
  changed_.notify_all();
  thread_.join();
}

bool InterpretWorker::HasRoom() const {
  std::lock_guard lock(mutex_);
  return queue_.size() < kQueuedReads;
}

void InterpretWorker::Push(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  {
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> read;
    if (!spare_.empty()) {
      read = std::move(spare_.back());
      spare_.pop_back();
    }
    read.assign(bytes.begin(), bytes.end());
    queue_.push_back(std::move(read));
  }
  changed_.notify_all();
}

void InterpretWorker::End(std::string end) {
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    ended_ = true;
    end_ = std::move(end);
  }
  changed_.notify_all();
}

bool InterpretWorker::Finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

void InterpretWorker::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return ended_ || !queue_.empty(); });
    if (queue_.empty()) break;  // ended, and every read before the end is taken
    std::vector<std::uint8_t> read = std::move(queue_.front());
    queue_.pop_front();
    const bool was_full = queue_.size() + 1 >= kQueuedReads;
    lock.unlock();
    // The connection side stopped reading while the queue was full: it may read again.
    if (was_full && setup_.wake_fd >= 0) Wake(setup_.wake_fd);
    Interpret(read);
    lock.lock();
    if (spare_.size() < 4) {
      read.clear();
      spare_.push_back(std::move(read));
    }
  }
  const std::string end = end_;
  lock.unlock();
  std::vector<paper::Item> rest = interpreter_.Finish();
  HandleItems(rest);
  EndJob(end);
  setup_.log->Write(batch_);
  lock.lock();
  finished_ = true;
  lock.unlock();
  if (setup_.wake_fd >= 0) Wake(setup_.wake_fd);
}

void InterpretWorker::Interpret(std::span<const std::uint8_t> bytes) {
  // In slices of a few KiB: the lines of one slice are logged and dropped before the next is
  // read, so their memory is taken again while it is still in the cache, where the items of a
  // whole 64 KiB read (some 2000 lines) would each need fresh memory and be freed in bulk.
  constexpr std::size_t kSlice = 4096;
  for (std::size_t at = 0; at < bytes.size(); at += kSlice) {
    interpreter_.FeedInto(bytes.subspan(at, std::min(kSlice, bytes.size() - at)), items_);
    HandleItems(items_);
  }
  // The lines of one read go out together.
  setup_.log->Write(batch_);
}

void InterpretWorker::Submit(RenderTask task) {
  // Waits while the drawing queue is full: this connection's reads then wait in turn, the other
  // connections go on.
  if (setup_.render) setup_.render->Push(std::move(task));
}

void InterpretWorker::HandleItems(std::vector<paper::Item>& items) {
  if (items.empty()) return;
  EventLog& log = *setup_.log;
  auto emit = [&](std::string_view kind, const Fields& f) { log.Append(batch_, kind, f); };
  if (setup_.render && setup_.live_view) {
    JobInfo info = setup_.job;
    info.seq = job_seq_;
    info.end.clear();
    Submit(RenderTask{info, items, false, {}});
  }
  for (paper::Item& item : items) {
    bool cut = false;
    // Most items are printed lines with no line of their own in the log: their fields are only
    // made for the items that are logged.
    if (std::holds_alternative<paper::TextLine>(item) ||
        std::holds_alternative<paper::Feed>(item)) {
    } else if (const auto* u = std::get_if<paper::Unknown>(&item)) {
      Fields f = setup_.conn;
      f.emplace_back("why", u->why);
      f.emplace_back("hex", ToHex(u->bytes));
      emit("unknown", f);
    } else if (const auto* p = std::get_if<paper::Pulse>(&item)) {
      Fields f = setup_.conn;
      f.emplace_back("pin", std::to_string(p->pin));
      f.emplace_back("on-ms", std::to_string(p->on_ms));
      f.emplace_back("off-ms", std::to_string(p->off_ms));
      emit("pulse", f);
    } else if (const auto* k = std::get_if<paper::Cut>(&item)) {
      // A receipt has a cut every few hundred bytes: its two forms of line are made once.
      if (cut_fields_[0].empty()) {
        cut_fields_[0] = cut_fields_[1] = setup_.conn;
        cut_fields_[0].emplace_back("kind", "full");
        cut_fields_[1].emplace_back("kind", "partial");
      }
      emit("cut", cut_fields_[k->partial ? 1 : 0]);
      cut = true;
    } else if (const auto* n = std::get_if<paper::Note>(&item); n && !LoggedElsewhere(*n)) {
      Fields f = setup_.conn;
      f.emplace_back("name", n->name);
      if (!n->value.empty()) {
        // Module names and cleared lines are GBK or Big5 text; the rest is ASCII.
        f.emplace_back("value", n->name == "cleared"
                                    ? n->value
                                    : GbkToUtf8(Bytes(n->value.begin(), n->value.end())));
      }
      f.emplace_back("hex", ToHex(n->bytes));
      emit("command", f);
      // A query the print stage answers goes out in its place in the stream, after everything
      // received before it has been read.
      if (!n->answer.empty() && setup_.answer) {
        log.Write(batch_);
        setup_.answer(n->answer, n->name);
      }
    }
    if (paper::IsPrinted(item)) {
      ++job_items_;
      // Blank paper (feeds only) makes no picture: the two line feeds after a cut are not a job.
      if (!std::holds_alternative<paper::Feed>(item)) job_marked_ = true;
      // Without pictures the items themselves are not needed once logged.
      if (setup_.render) job_.push_back(std::move(item));
    }
    if (cut) EndJob("cut");
  }
  if (job_items_ > kMaxJobItems) EndJob("long");
}

void InterpretWorker::EndJob(const std::string& why) {
  std::vector<paper::Item> job = std::move(job_);
  job_.clear();
  const bool marked = job_marked_;
  job_items_ = 0;
  job_marked_ = false;
  if (!marked) return;
  JobInfo info = setup_.job;
  info.seq = job_seq_++;
  info.end = why;
  if (!setup_.render) return;
  Fields f = setup_.conn;
  f.emplace_back("job", std::to_string(info.seq));
  f.emplace_back("end", why);
  // Its lines first: the picture's line, from the drawing thread, comes after them.
  setup_.log->Write(batch_);
  Submit(RenderTask{info, std::move(job), true, std::move(f)});
}

}  // namespace printersim
