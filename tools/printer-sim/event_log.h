// The machine-readable record: one line per event, `kind t=<unix seconds.ms> key=value ...`,
// flushed as soon as it is written so that a reader sees every line at once.
#pragma once

#include <cstdio>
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

  // "-" is standard output; any other path is created or truncated.
  bool Open(const std::string& path, std::string* why);
  void Emit(std::string_view kind, const Fields& fields);

 private:
  std::FILE* file_ = nullptr;
  bool owned_ = false;
};

}  // namespace printersim
