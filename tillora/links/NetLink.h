// TCP client for a network printer: a connection attempt that gives up after one second,
// raw sends, and a short non-blocking read for the status monitor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/unique_fd.h"
#include "tillora/links/ConfigLink.h"
#include "tillora/links/PrinterLink.h"

namespace tillora {

class CNetLink final : public PrinterLink, public ConfigLink {
 public:
  // clock: the short wait before a receive.
  explicit CNetLink(platform::Clock& clock = platform::CurrentClock());
  ~CNetLink() override;
  CNetLink(const CNetLink&) = delete;
  CNetLink& operator=(const CNetLink&) = delete;

  bool SetPort(std::uint16_t port) override;
  bool Connect(const std::string& dotted);  // inet_addr semantics: a bad text gives 255.255.255.255
  bool ConnectAddress(std::uint32_t address) override;  // first field in the most significant byte
  // True when every byte was taken; false when the printer took nothing for 5 s, or hung up.
  bool Send(const void* bytes, std::size_t length);
  bool Send(const Bytes& bytes) override { return Send(bytes.data(), bytes.size()); }
  bool Receive(void* buffer, std::size_t* count);
  bool Close() override;
  // "Connection refused", "Connection timed out", "Broken pipe", ...; empty after a success.
  std::string LastError() const override { return m_lastError; }

  // As a printer link: connects to choice.address on the port set, writes by Send.
  bool Open(const PortChoice& choice) override { return ConnectAddress(choice.address); }
  bool Write(const void* bytes, std::size_t length) override { return Send(bytes, length); }
  bool IsOpen() const override { return m_connected; }

  std::uint16_t port() const { return m_port; }
  bool holdsSocket() const { return m_socket.valid(); }

 private:
  bool ConnectNetworkOrder(std::uint32_t addressNetworkOrder);
  bool Failed(std::string reason);
  platform::Clock& m_clock;
  std::uint16_t m_port = 9100;
  std::string m_lastError;
  platform::UniqueFd m_socket;
  // A socket whose connect timed out may still finish connecting in the background; only a
  // connect that reported success lets sends and receives through.
  bool m_connected = false;
};

}  // namespace tillora
