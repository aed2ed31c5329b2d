#include "tillora/links/NetLink.h"

#include "platform/clock.h"
#include "platform/tcp.h"

namespace tillora {

namespace {
constexpr unsigned kSocketTimeoutMs = 5000;
constexpr unsigned kConnectWaitMs = 1000;
}  // namespace

CNetLink::CNetLink(platform::Clock& clock) : m_clock(clock) {}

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
  m_lastError.clear();
  std::string error;
  m_socket = platform::TcpCreate(&error);
  if (!m_socket.valid()) return Failed(error);
  // After a failure from here on the socket stays held until the next connect or destruction.
  const int fd = m_socket.get();
  if (!platform::TcpSetReceiveTimeout(fd, kSocketTimeoutMs, &error)) return Failed(error);
  if (!platform::TcpSetSendTimeout(fd, kSocketTimeoutMs, &error)) return Failed(error);
  if (!platform::SetNonBlocking(fd, &error)) return Failed(error);
  // 0.0.0.0 names no printer: Linux would quietly connect it to this computer itself, while the
  // address a blank control gives must fail like any address where no printer answers.
  if (addressNetworkOrder == 0) return Failed("No printer address");
  m_connected = platform::TcpConnect(fd, addressNetworkOrder, m_port, kConnectWaitMs, &error);
  return m_connected || Failed(error);
}

bool CNetLink::Failed(std::string reason) {
  m_lastError = std::move(reason);
  return false;
}

bool CNetLink::Send(const void* bytes, std::size_t length) {
  if (!m_connected) return Failed("Not connected");
  std::size_t sent = 0;
  // Every byte, or a failure: a job larger than the socket's buffer is handed over as the
  // printer takes it, and a printer that takes nothing for the socket's send time-out ends the
  // send as failed (a part-sent command must not be followed by the next one as if it were whole).
  std::string error;
  if (platform::TcpSendAll(m_socket.get(), bytes, length, kSocketTimeoutMs, &sent, &error)) {
    m_lastError.clear();
    return true;
  }
  return Failed(error);
}

bool CNetLink::Receive(void* buffer, std::size_t* count) {
  // The status reply needs a moment to come back after the query.
  m_clock.Sleep(1);
  if (!m_connected) return false;
  std::string error;
  return platform::TcpReceiveOnce(m_socket.get(), buffer, count, &error) || Failed(error);
}

bool CNetLink::Close() {
  m_socket.reset();
  m_connected = false;
  return true;
}

}  // namespace tillora
