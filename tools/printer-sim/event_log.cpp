#include "tools/printer-sim/event_log.h"

#include <cerrno>
#include <chrono>
#include <cstring>

namespace printersim {

std::string QuoteValue(std::string_view value) {
  bool plain = !value.empty();
  for (unsigned char c : value) {
    if (c <= 0x20 || c == 0x7F || c == '"' || c == '\\' || c == '=') plain = false;
  }
  if (plain) return std::string(value);
  std::string out = "\"";
  for (unsigned char c : value) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7F) {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\x%02X", c);
      out += esc;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
  return out;
}

std::string UnixTimeMs() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%03lld", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  return buf;
}

EventLog::~EventLog() {
  if (owned_ && file_) std::fclose(file_);
}

bool EventLog::Open(const std::string& path, std::string* why, std::uint64_t max_bytes) {
  if (path == "-") {
    file_ = stdout;
    owned_ = false;
    return true;
  }
  file_ = std::fopen(path.c_str(), "we");
  if (!file_) {
    *why = path + ": " + std::strerror(errno);
    return false;
  }
  owned_ = true;
  path_ = path;
  max_bytes_ = max_bytes;
  written_ = 0;
  return true;
}

void EventLog::Rotate() {
  std::fclose(file_);
  const std::string older = path_ + ".1";
  std::rename(path_.c_str(), older.c_str());
  file_ = std::fopen(path_.c_str(), "we");
  written_ = 0;
}

void EventLog::Emit(std::string_view kind, const Fields& fields) {
  if (!file_) return;
  std::string line(kind);
  line += " t=" + UnixTimeMs();
  for (const auto& [key, value] : fields) {
    line += ' ';
    line += key;
    line += '=';
    line += QuoteValue(value);
  }
  line += '\n';
  // A failed write (full disk, closed pipe) must not stop the printer: the line is lost.
  if (owned_ && max_bytes_ > 0 && written_ + line.size() > max_bytes_ && written_ > 0) {
    Rotate();
    if (!file_) return;
  }
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
  written_ += line.size();
}

}  // namespace printersim
