#include "tools/printer-sim/event_log.h"

#include <cerrno>
#include <chrono>
#include <cstring>

namespace printersim {

namespace {

bool Plain(std::string_view value) {
  if (value.empty()) return false;
  for (unsigned char c : value) {
    if (c <= 0x20 || c == 0x7F || c == '"' || c == '\\' || c == '=') return false;
  }
  return true;
}

void AppendQuoted(std::string& out, std::string_view value) {
  if (Plain(value)) {
    out += value;
    return;
  }
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out.push_back('"');
  for (unsigned char c : value) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7F) {
      const char esc[4] = {'\\', 'x', kDigits[c >> 4], kDigits[c & 0x0F]};
      out.append(esc, 4);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out.push_back('"');
}

void AppendTimeMs(std::string& out) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  // Many lines fall in one millisecond: its text is made once per thread.
  thread_local long long last_ms = -1;
  thread_local char buf[32];
  thread_local std::size_t len = 0;
  if (ms != last_ms) {
    int n = std::snprintf(buf, sizeof buf, "%lld.%03lld", static_cast<long long>(ms / 1000),
                          static_cast<long long>(ms % 1000));
    len = n > 0 ? static_cast<std::size_t>(n) : 0;
    last_ms = ms;
  }
  out.append(buf, len);
}

}  // namespace

std::string QuoteValue(std::string_view value) {
  std::string out;
  AppendQuoted(out, value);
  return out;
}

std::string UnixTimeMs() {
  std::string out;
  AppendTimeMs(out);
  return out;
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

std::string& EventLog::Start(std::string_view kind, const Fields& fields) {
  // Each thread formats its lines in storage of its own, outside the lock: the connection side's
  // received bytes make long lines, and the interpreters' lines must not wait while they are
  // formatted.
  thread_local std::string line;
  line.clear();
  line += kind;
  line += " t=";
  AppendTimeMs(line);
  for (const auto& [key, value] : fields) {
    line += ' ';
    line += key;
    line += '=';
    AppendQuoted(line, value);
  }
  return line;
}

void EventLog::Finish(std::string& line) {
  line += '\n';
  {
    std::lock_guard lock(mutex_);
    // A failed write (full disk, closed pipe) must not stop the printer: the line is lost.
    if (file_ && owned_ && max_bytes_ > 0 && written_ + line.size() > max_bytes_ && written_ > 0) {
      Rotate();
    }
    if (file_) {
      std::fwrite(line.data(), 1, line.size(), file_);
      if (held_ == 0) std::fflush(file_);
      written_ += line.size();
    }
  }
  // One huge line must not keep its storage for the rest of the run.
  if (line.capacity() > (std::size_t{1} << 20)) std::string().swap(line);
}

void EventLog::HoldFlush() {
  std::lock_guard lock(mutex_);
  ++held_;
}

void EventLog::ReleaseFlush() {
  std::lock_guard lock(mutex_);
  if (held_ > 0 && --held_ == 0 && file_) std::fflush(file_);
}

void EventLog::Emit(std::string_view kind, const Fields& fields) {
  if (!IsOpen()) return;
  Finish(Start(kind, fields));
}

void EventLog::Append(std::string& batch, std::string_view kind, const Fields& fields) {
  batch += Start(kind, fields);
  batch += '\n';
}

void EventLog::Write(std::string& batch) {
  if (batch.empty()) return;
  {
    std::lock_guard lock(mutex_);
    if (file_ && owned_ && max_bytes_ > 0 && written_ + batch.size() > max_bytes_ && written_ > 0) {
      Rotate();
    }
    if (file_) {
      std::fwrite(batch.data(), 1, batch.size(), file_);
      if (held_ == 0) std::fflush(file_);
      written_ += batch.size();
    }
  }
  batch.clear();
  if (batch.capacity() > (std::size_t{1} << 20)) std::string().swap(batch);
}

bool EventLog::IsOpen() {
  std::lock_guard lock(mutex_);
  return file_ != nullptr;
}

namespace {

// Both digits of every byte value, so that a byte costs one table load.
struct HexPairs {
  char pairs[256][2];
  constexpr HexPairs() : pairs() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
      pairs[b][0] = kDigits[b >> 4];
      pairs[b][1] = kDigits[b & 0x0F];
    }
  }
};
constexpr HexPairs kHexPairs;

}  // namespace

void EventLog::EmitHex(std::string_view kind, const Fields& fields, std::string_view key,
                       std::span<const std::uint8_t> bytes) {
  if (!IsOpen()) return;
  std::string& line = Start(kind, fields);
  line += ' ';
  line += key;
  line += '=';
  if (bytes.empty()) {
    line += "\"\"";  // as an empty value is always written
  } else {
    const std::size_t at = line.size();
    line.resize(at + 2 * bytes.size());
    char* out = line.data() + at;
    for (std::uint8_t b : bytes) {
      std::memcpy(out, kHexPairs.pairs[b], 2);
      out += 2;
    }
  }
  Finish(line);
}

}  // namespace printersim
