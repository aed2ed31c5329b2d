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
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%lld.%03lld", static_cast<long long>(ms / 1000),
                        static_cast<long long>(ms % 1000));
  out.append(buf, static_cast<std::size_t>(n));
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

void EventLog::Start(std::string_view kind, const Fields& fields) {
  line_.clear();
  line_ += kind;
  line_ += " t=";
  AppendTimeMs(line_);
  for (const auto& [key, value] : fields) {
    line_ += ' ';
    line_ += key;
    line_ += '=';
    AppendQuoted(line_, value);
  }
}

void EventLog::Finish() {
  line_ += '\n';
  // A failed write (full disk, closed pipe) must not stop the printer: the line is lost.
  if (owned_ && max_bytes_ > 0 && written_ + line_.size() > max_bytes_ && written_ > 0) {
    Rotate();
    if (!file_) return;
  }
  std::fwrite(line_.data(), 1, line_.size(), file_);
  if (held_ == 0) std::fflush(file_);
  written_ += line_.size();
  // One huge line must not keep its storage for the rest of the run.
  if (line_.capacity() > (std::size_t{1} << 20)) std::string().swap(line_);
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
  std::lock_guard lock(mutex_);
  if (!file_) return;
  Start(kind, fields);
  Finish();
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
  std::lock_guard lock(mutex_);
  if (!file_) return;
  Start(kind, fields);
  line_ += ' ';
  line_ += key;
  line_ += '=';
  if (bytes.empty()) {
    line_ += "\"\"";  // as an empty value is always written
  } else {
    const std::size_t at = line_.size();
    line_.resize(at + 2 * bytes.size());
    char* out = line_.data() + at;
    for (std::uint8_t b : bytes) {
      std::memcpy(out, kHexPairs.pairs[b], 2);
      out += 2;
    }
  }
  Finish();
}

}  // namespace printersim
