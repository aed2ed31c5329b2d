#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "platform/baud_rate.h"

namespace platform {
namespace {

bool Fail(std::string* error, const std::string& what, int err) {
  if (error) *error = what + ": " + std::strerror(err);
  return false;
}

bool Refuse(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

bool SetModemLine(int fd, int line, bool on, const char* name, std::string* error) {
  if (ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) != 0)
    return Fail(error, std::string("setting ") + name, errno);
  return true;
}

}  // namespace

UniqueFd OpenCharDevice(const std::string& path, const OpenOptions& options, std::string* error) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    Refuse(error, "not a device path");
    return UniqueFd();
  }
  // Look before opening: opening a FIFO or a regular file is already too much for a port open.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    Fail(error, path, errno);
    return UniqueFd();
  }
  if (!S_ISCHR(st.st_mode)) {
    Refuse(error, path + ": not a character device");
    return UniqueFd();
  }
  std::string kindError;
  if (!IsCharDeviceOfKind(st.st_rdev, options.kinds, &kindError)) {
    Refuse(error, path + ": " + kindError);
    return UniqueFd();
  }
  const dev_t looked = st.st_rdev;
  // O_NONBLOCK: a serial open must not wait for carrier detect. No O_CREAT, no O_TRUNC.
  UniqueFd fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    Fail(error, path, errno);
    return fd;
  }
  // The node may have been swapped between the look and the open.
  if (fstat(fd.get(), &st) != 0 || !S_ISCHR(st.st_mode) || st.st_rdev != looked) {
    Refuse(error, path + ": not a character device");
    return UniqueFd();
  }
  if (options.exclusive) {
    // TIOCEXCL alone does not stop a privileged opener; the lock stops every opener that asks.
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK)
        Refuse(error, path + ": in use by another program");
      else
        Fail(error, path + ": flock", errno);
      return UniqueFd();
    }
    if (isatty(fd.get()) && ioctl(fd.get(), TIOCEXCL) != 0) {
      Fail(error, path + ": TIOCEXCL", errno);
      return UniqueFd();
    }
  }
  return fd;
}

bool IsTerminal(int fd) {
  return isatty(fd) == 1;
}

void CloseCharDevice(UniqueFd& fd) {
  if (fd.valid() && IsTerminal(fd.get())) ioctl(fd.get(), TIOCNXCL);
  fd.reset();
}

namespace {

// The one place that changes termios. Always: bytes pass unchanged in both directions (no
// newline translation, no echo back to the device, no signals from control characters), as
// they do on a Windows port, DC1 and DC3 included (software flow control off, as a Windows
// port is normally opened); the special characters stay as the port had them. With a line: also the
// rate, 8N1, and hardware flow control when asked.
bool ApplyTermios(int fd, const SerialLine* line, std::string* error) {
  if (!IsTerminal(fd)) return Refuse(error, "not a serial line (no terminal settings)");
  std::optional<speed_t> speed;
  if (line) {
    speed = BaudToSpeed(line->baud);
    if (!speed) return Refuse(error, "unknown baud rate " + std::to_string(line->baud));
  }
  termios t{};
  if (tcgetattr(fd, &t) != 0) return Fail(error, "tcgetattr", errno);
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  if (line) {
    // 8N1; receiver on; carrier detect ignored, as Windows ports ignore it.
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    if (line->rtsCtsFlow) {
      if (*line->rtsCtsFlow)
        t.c_cflag |= CRTSCTS;
      else
        t.c_cflag &= ~CRTSCTS;
    }
    if (cfsetispeed(&t, *speed) != 0 || cfsetospeed(&t, *speed) != 0)
      return Fail(error, "cfsetspeed", errno);
  }
  if (tcsetattr(fd, TCSANOW, &t) != 0) return Fail(error, "tcsetattr", errno);

  // tcsetattr succeeds when any part was taken: read back what the driver really holds.
  termios now{};
  if (tcgetattr(fd, &now) != 0) return Fail(error, "tcgetattr", errno);
  if ((now.c_oflag & OPOST) || (now.c_lflag & (ECHO | ICANON)) ||
      (now.c_iflag & (IXON | IXOFF | IXANY)))
    return Refuse(error, "the driver refused raw bytes");
  if (line && (cfgetospeed(&now) != *speed || (now.c_cflag & (CSIZE | PARENB | CSTOPB)) != CS8))
    return Refuse(error, "the driver refused " + std::to_string(line->baud) + " 8N1");
  return true;
}

}  // namespace

bool SetRawBytes(int fd, std::string* error) {
  return ApplyTermios(fd, nullptr, error);
}

bool SetSerialLine(int fd, const SerialLine& line, std::string* error) {
  if (!ApplyTermios(fd, &line, error)) return false;
  if (line.rts && !SetModemLine(fd, TIOCM_RTS, *line.rts, "RTS", error)) return false;
  if (line.dtr && !SetModemLine(fd, TIOCM_DTR, *line.dtr, "DTR", error)) return false;
  return true;
}

bool WriteAll(int fd, const void* bytes, std::size_t length,
              std::optional<std::uint64_t> deadlineMs, std::string* error) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // Saturating: a deadline past the end of the clock's range is no deadline at all.
  const auto room =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - start);
  if (deadlineMs && *deadlineMs >= static_cast<std::uint64_t>(room.count())) deadlineMs.reset();
  const auto deadline =
      start + std::chrono::milliseconds(static_cast<std::int64_t>(deadlineMs.value_or(0)));
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::size_t left = length;
  bool pollSaidReady = false;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
      pollSaidReady = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return Fail(error, "write", errno);

    // The device takes no more for now: wait until it does or the deadline passes.
    int waitMs = -1;
    if (deadlineMs) {
      auto now = Clock::now();
      if (now >= deadline) break;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
      waitMs = static_cast<int>(std::min<std::int64_t>(left, std::numeric_limits<int>::max()));
    }
    if (pollSaidReady) {
      // Some drivers (the parallel port) always report ready: back off instead of spinning.
      const int pause = waitMs < 0 ? 10 : std::min(waitMs, 10);
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
      pollSaidReady = false;
      continue;
    }
    pollfd pfd{fd, POLLOUT, 0};
    int r = poll(&pfd, 1, waitMs);
    if (r < 0 && errno != EINTR) return Fail(error, "poll", errno);
    if (r == 0) break;
    pollSaidReady = r > 0;
  }
  if (left == 0) return true;
  if (error)
    *error = "write: " + std::to_string(length - left) + " of " + std::to_string(length) +
             " bytes taken before the " + std::to_string(deadlineMs.value_or(0)) + " ms deadline";
  return false;
}

bool PurgePort(int fd, std::string* error) {
  if (tcflush(fd, TCIOFLUSH) != 0) return Fail(error, "tcflush", errno);
  return true;
}

}  // namespace platform
