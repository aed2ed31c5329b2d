/*
 * Turns one finished test case into a markdown row and adds it to a table that several processes
 * may share. The formatting half only builds text from the two snapshots; the writing half prints
 * that text, then appends it under a file lock. Nothing is kept in memory between calls, so the
 * size of the file alone decides whether the header is due.
 */
#include "tests/faults/result_table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

namespace faulttest {
namespace {

// Keeps text on one line and inside its column: a line break becomes a backslash and an n, and a
// pipe gets a backslash in front.
std::string Cell(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n') {
      out += "\\n";
    } else if (ch == '|') {
      out += "\\|";
    } else {
      out += ch;
    }
  }
  return out;
}

template <typename T>
std::string Change(T before, T after) {
  std::ostringstream s;
  s << before << "→" << after;
  return s.str();
}

const char kHeader[] =
    "| cell | port | language | box | ms | bound ms | descriptors | threads | QObjects | Qt timers "
    "| timerfds | network | result |\n"
    "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";

}  // namespace

std::string ResultRow(const std::string& cell, const std::string& port, const std::string& language,
                      const std::string& box, long ms, int boundMs, const ProcessSnapshot& before,
                      const ProcessSnapshot& after, bool passed) {
  std::ostringstream row;
  row << "| " << cell << " | " << port << " | " << language << " | " << Cell(box) << " | " << ms
      << " | " << boundMs << " | " << Change(before.fds.size(), after.fds.size()) << " | "
      << Change(before.threads, after.threads) << " | " << Change(before.qtObjects, after.qtObjects)
      << " | " << Change(before.qtTimers, after.qtTimers) << " | "
      << Change(before.timerfds, after.timerfds) << " | "
      << (before.net == after.net ? "same" : "CHANGED") << " | " << (passed ? "ok" : "FAILED")
      << " |\n";
  return row.str();
}

bool AppendResultRow(const std::string& row) {
  std::cout << row;
  const char* path = std::getenv("FAULT_MATRIX_TABLE");
  // An unset or empty variable is a success: the row has been printed and no table was asked for.
  if (!path || !*path) return true;
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // One write under the lock: rows of processes running side by side do not mix, and only the
  // first one puts the header in.
  flock(fd, LOCK_EX);
  std::string text = row;
  struct stat st {};
  // The size must be read after the lock is taken, or two processes could both see an empty file.
  if (fstat(fd, &st) == 0 && st.st_size == 0) text = kHeader + text;
  // A short write counts as a failure too.
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

}  // namespace faulttest
