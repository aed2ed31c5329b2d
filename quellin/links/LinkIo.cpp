#include "quellin/links/LinkIo.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/clock.h"
#include "platform/port_name.h"

namespace quellin {

namespace {

// Unix98 pseudo-terminal slaves have the character majors 136 to 143.
bool IsPseudoTerminal(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned m = major(st.st_rdev);
  return m >= 136 && m <= 143;
}

constexpr unsigned kListenSliceMs = 10;

}  // namespace

CLinkHandle OpenSerialPort(const std::string& portName, std::string* reason) {
  platform::OpenOptions options;
  options.exclusive = true;
  options.kinds = platform::kSerialTty;
  return CLinkHandle(platform::OpenCharDevice(platform::PortDevicePath(portName), options, reason));
}

CLinkHandle OpenPrinterNode(const std::string& nodePath, std::string* reason) {
  platform::OpenOptions options;
  options.exclusive = true;
  options.kinds = platform::kUsbPrinter;
  platform::UniqueFd fd = platform::OpenCharDevice(nodePath, options, reason);
  if (!fd.valid()) return CLinkHandle::Invalid();
  return CLinkHandle(std::move(fd));
}

bool ApplyLineSettings(const CLinkHandle& link, const platform::SerialLine& line) {
  if (!link.IsOpen()) return false;
  return platform::SetSerialLine(link.fd(), line, nullptr);
}

bool PurgeLink(const CLinkHandle& link) {
  if (!link.IsOpen()) return false;
  // What a pseudo-terminal "still has to transmit" already sits in its peer's receive queue:
  // bytes on the wire, from this program's last write before a reopen. Flushing the output
  // side would take them back from the peer, so only the receive side is dropped there. A
  // real port's close has waited for its transmit buffer to drain before the reopen.
  if (IsPseudoTerminal(link.fd())) return tcflush(link.fd(), TCIFLUSH) == 0;
  return platform::PurgePort(link.fd(), nullptr);
}

bool WriteLink(const CLinkHandle& link, std::span<const std::uint8_t> bytes, std::string* reason) {
  if (!link.IsOpen()) return false;
  std::optional<std::uint64_t> deadline;
  if (const CommTimeouts* t = link.timeouts()) {
    const std::uint64_t ms =
        std::uint64_t{t->writeTotalMultiplier} * bytes.size() + t->writeTotalConstant;
    if (ms != 0) deadline = ms;  // both zero: no time-out, as on the serial driver
  }
  return platform::WriteAll(link.fd(), bytes.data(), bytes.size(), deadline, reason);
}

AnswerRead ReadAnswer(const CLinkHandle& link, unsigned windowMs, unsigned quietMs,
                      std::size_t maxBytes) {
  AnswerRead answer;
  std::vector<std::uint8_t>& got = answer.bytes;
  if (!link.IsOpen()) {
    answer.failed = true;
    return answer;
  }
  platform::Clock& clock = platform::CurrentClock();
  const std::uint64_t start = clock.MonotonicMs();
  std::uint64_t lastByte = start;
  std::uint8_t buf[512];
  while (got.size() < maxBytes) {
    const std::size_t room = std::min(sizeof buf, maxBytes - got.size());
    const ssize_t n = read(link.fd(), buf, room);  // the link is non-blocking
    if (n > 0) {
      got.insert(got.end(), buf, buf + n);
      lastByte = clock.MonotonicMs();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // End of file, or a device that is gone (EIO: the far end of a pseudo-terminal closed). What
    // came before still counts as the answer.
    if (n == 0 || errno != EAGAIN) {
      answer.failed = got.empty();
      if (answer.failed)
        answer.reason = n == 0 ? "read: end of file" : std::string("read: ") + std::strerror(errno);
      break;
    }
    const std::uint64_t now = clock.MonotonicMs();
    if (now - start >= windowMs) break;
    if (!got.empty() && now - lastByte >= quietMs) break;
    clock.Sleep(kListenSliceMs);
  }
  return answer;
}

}  // namespace quellin
