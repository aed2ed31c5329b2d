// TCP client for a network printer: a connection attempt that gives up after one second,
// raw sends, and a short non-blocking read for the status monitor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/unique_fd.h"
#include "tillora/links/PrinterLink.h"

namespace tillora {

class CNetLink final : public PrinterLink {
 public:
  CNetLink();
  ~CNetLink() override;
  CNetLink(const CNetLink&) = delete;
  CNetLink& operator=(const CNetLink&) = delete;

  bool SetPort(std::uint16_t port);
  bool Connect(const std::string& dotted);  // inet_addr semantics: a bad text gives 255.255.255.255
  bool ConnectAddress(std::uint32_t address);  // first field in the most significant byte
  // True when every byte was taken; false when the printer took nothing for 5 s, or hung up.
  bool Send(const void* bytes, std::size_t length);
  bool Receive(void* buffer, std::size_t* count);
  bool Close() override;

  // As a printer link: connects to choice.address on the port set, writes by Send.
  bool Open(const PortChoice& choice) override { return ConnectAddress(choice.address); }
  bool Write(const void* bytes, std::size_t length) override { return Send(bytes, length); }
  bool IsOpen() const override { return m_connected; }

  std::uint16_t port() const { return m_port; }
  bool holdsSocket() const { return m_socket.valid(); }

 private:
  bool ConnectNetworkOrder(std::uint32_t addressNetworkOrder);
  std::uint16_t m_port = 9100;
  platform::UniqueFd m_socket;
  // A socket whose connect timed out may still finish connecting in the background; only a
  // connect that reported success lets sends and receives through.
  bool m_connected = false;
};

}  // namespace tillora
