#include "tillora/links/PortLink.h"

#include "platform/port_name.h"
#include "platform/serial.h"
#include "tillora/links/WriteDeadline.h"

namespace tillora {

CPortLink::CPortLink() = default;

CPortLink::~CPortLink() {
  Close();
}

std::uint64_t CPortLink::WriteDeadlineMs(std::size_t length) {
  return PrinterWriteDeadlineMs(length);
}

bool CPortLink::Open(const std::string& name, unsigned kinds) {
  Close();
  m_lastError.clear();
  m_hPort = platform::OpenCharDevice(platform::PortDevicePath(name),
                                     {.exclusive = true, .kinds = kinds}, &m_lastError);
  if (!m_hPort.valid()) return false;
  // A tty translates "\n" to "\r\n" until told otherwise; printer bytes must pass unchanged.
  // Rate, framing and flow control are left for SetBaudRate. A parallel port has nothing to set.
  if (platform::IsTerminal(m_hPort.get())) platform::SetRawBytes(m_hPort.get(), nullptr);
  return true;
}

bool CPortLink::SetBaudRate(std::uint32_t baud) {
  if (!m_hPort.valid()) return false;
  // Flow control and modem lines stay as the port had them.
  return platform::SetSerialLine(m_hPort.get(), {.baud = baud}, &m_lastError);
}

bool CPortLink::Write(const void* bytes, std::size_t length) {
  if (!m_hPort.valid()) return false;
  return platform::WriteAll(m_hPort.get(), bytes, length, WriteDeadlineMs(length), &m_lastError);
}

bool CPortLink::Open(const PortChoice& choice) {
  if (choice.kind == PortKind::Lpt) return Open(choice.lptName, kLptKinds);
  Open(choice.comName, kComKinds);
  return SetBaudRate(choice.baudRate);
}

bool CPortLink::Close() {
  platform::CloseCharDevice(m_hPort);
  return true;
}

}  // namespace tillora
