#include "tillora/links/PortLink.h"

#include <limits>
#include <optional>

#include "platform/port_name.h"
#include "platform/serial.h"

namespace {
constexpr std::uint64_t kPerByteMs = 1000;
constexpr std::uint64_t kConstantMs = 1000;
}  // namespace

CPortLink::CPortLink() = default;

CPortLink::~CPortLink() {
  Close();
}

std::uint64_t CPortLink::WriteDeadlineMs(std::size_t length) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  if (length > (kMax - kConstantMs) / kPerByteMs) return kMax;
  return kPerByteMs * length + kConstantMs;
}

bool CPortLink::Open(const std::string& name) {
  Close();
  m_hPort = platform::OpenCharDevice(platform::PortDevicePath(name), {.exclusive = true}, nullptr);
  if (!m_hPort.valid()) return false;
  // A tty translates "\n" to "\r\n" until told otherwise; printer bytes must pass unchanged.
  // Rate, framing and flow control are left for SetBaudRate. A parallel port has nothing to set.
  if (platform::IsTerminal(m_hPort.get())) platform::SetRawBytes(m_hPort.get(), nullptr);
  // Only names spelled "COM..." (upper case, byte for byte) get write deadlines; LPT names,
  // "com1" and device paths wait as long as the device does.
  m_writeDeadlines = name.compare(0, 3, "COM") == 0;
  return true;
}

bool CPortLink::SetBaudRate(std::uint32_t baud) {
  if (!m_hPort.valid()) return false;
  // Flow control and modem lines stay as the port had them.
  return platform::SetSerialLine(m_hPort.get(), {.baud = baud}, nullptr);
}

bool CPortLink::Write(const void* bytes, std::size_t length) {
  if (!m_hPort.valid()) return false;
  std::optional<std::uint64_t> deadline;
  if (m_writeDeadlines) deadline = WriteDeadlineMs(length);
  return platform::WriteAll(m_hPort.get(), bytes, length, deadline, nullptr);
}

void CPortLink::Close() {
  m_hPort.reset();
  m_writeDeadlines = false;
}
