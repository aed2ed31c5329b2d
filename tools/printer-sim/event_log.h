// The machine-readable record: one line per event, `kind t=<unix seconds.ms> key=value ...`,
// flushed as soon as it is written so that a reader sees every line at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace printersim {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A value with a blank, a quote, a backslash, '=' or a control character is written in double
// quotes with \" \\ and \xNN escapes; any other value as it is (UTF-8 text included).
std::string QuoteValue(std::string_view value);

// "1700000000.123": the wall clock, milliseconds.
std::string UnixTimeMs();

class EventLog {
 public:
  EventLog() = default;
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // "-" is standard output; any other path is created or truncated. A file that grows beyond
  // max_bytes is renamed to PATH.1 (the older PATH.1 goes) and started afresh, so that a stream of
  // bytes from elsewhere cannot fill the disk. A line is never split, so a file may end one line
  // beyond the limit.
  bool Open(const std::string& path, std::string* why, std::uint64_t max_bytes = 0);
  // Safe from any thread: a line is written whole.
  void Emit(std::string_view kind, const Fields& fields);
  // The same with one more field, key=<bytes as upper-case hex>, formatted straight into the line:
  // the received bytes are the bulk of the log, and a copy per step would cost more than the read.
  void EmitHex(std::string_view kind, const Fields& fields, std::string_view key,
               std::span<const std::uint8_t> bytes);

  // Lines formatted into the caller's batch, to be written together by Write: a thread that logs
  // many short lines takes the lock once per batch, not once per line.
  void Append(std::string& batch, std::string_view kind, const Fields& fields);
  // Writes the batch's lines in one piece and empties it.
  void Write(std::string& batch);

  // While a read is handled, its lines (a cut every few hundred bytes of a receipt) go out in
  // one write when it is done instead of one write each; every other line is written at once.
  // Nests; the outermost end writes.
  void HoldFlush();
  void ReleaseFlush();

 private:
  // The calling thread's line, begun; its storage is kept between lines.
  static std::string& Start(std::string_view kind, const Fields& fields);
  void Finish(std::string& line);
  bool IsOpen();
  void Rotate();

  std::mutex mutex_;

  std::FILE* file_ = nullptr;
  bool owned_ = false;
  std::string path_;
  std::uint64_t max_bytes_ = 0;  // 0: no limit
  std::uint64_t written_ = 0;
  int held_ = 0;  // HoldFlush depth
};

// HoldFlush for one scope.
class HeldFlush {
 public:
  explicit HeldFlush(EventLog& log) : log_(log) { log_.HoldFlush(); }
  ~HeldFlush() { log_.ReleaseFlush(); }
  HeldFlush(const HeldFlush&) = delete;
  HeldFlush& operator=(const HeldFlush&) = delete;

 private:
  EventLog& log_;
};

}  // namespace printersim
