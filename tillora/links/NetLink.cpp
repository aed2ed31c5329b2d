#include "tillora/links/NetLink.h"

#include "platform/clock.h"
#include "platform/tcp.h"

namespace tillora {

namespace {
constexpr unsigned kSocketTimeoutMs = 5000;
constexpr unsigned kConnectWaitMs = 1000;
}  // namespace

CNetLink::CNetLink() = default;

CNetLink::~CNetLink() {
  Close();
}

bool CNetLink::SetPort(std::uint16_t port) {
  m_port = port;
  return true;
}

bool CNetLink::Connect(const std::string& dotted) {
  return ConnectNetworkOrder(platform::ParseDottedAddress(dotted));
}

bool CNetLink::ConnectAddress(std::uint32_t address) {
  return ConnectNetworkOrder(platform::HostToNetwork32(address));
}

bool CNetLink::ConnectNetworkOrder(std::uint32_t addressNetworkOrder) {
  Close();
  m_socket = platform::TcpCreate(nullptr);
  if (!m_socket.valid()) return false;
  // After a failure from here on the socket stays held until the next connect or destruction.
  const int fd = m_socket.get();
  if (!platform::TcpSetReceiveTimeout(fd, kSocketTimeoutMs, nullptr)) return false;
  if (!platform::TcpSetSendTimeout(fd, kSocketTimeoutMs, nullptr)) return false;
  if (!platform::SetNonBlocking(fd, nullptr)) return false;
  // 0.0.0.0 names no printer: Linux would quietly connect it to this computer itself, while the
  // address a blank control gives must fail like any address where no printer answers.
  if (addressNetworkOrder == 0) return false;
  m_connected = platform::TcpConnect(fd, addressNetworkOrder, m_port, kConnectWaitMs, nullptr);
  return m_connected;
}

bool CNetLink::Send(const void* bytes, std::size_t length) {
  if (!m_connected) return false;
  std::size_t sent = 0;
  // Every byte, or a failure: a job larger than the socket's buffer is handed over as the
  // printer takes it, and a printer that takes nothing for the socket's send time-out ends the
  // send as failed (a part-sent command must not be followed by the next one as if it were whole).
  return platform::TcpSendAll(m_socket.get(), bytes, length, kSocketTimeoutMs, &sent, nullptr);
}

bool CNetLink::Receive(void* buffer, std::size_t* count) {
  // The status reply needs a moment to come back after the query.
  platform::CurrentClock().Sleep(1);
  if (!m_connected) return false;
  return platform::TcpReceiveOnce(m_socket.get(), buffer, count, nullptr);
}

bool CNetLink::Close() {
  m_socket.reset();
  m_connected = false;
  return true;
}

}  // namespace tillora
