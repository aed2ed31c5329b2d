// What the network procedures use of the TCP link to the printer. CNetLink is the real one; tests
// put a recording stand-in in its place.
#pragma once

#include <cstdint>
#include <string>

#include "tillora/protocol/Bytes.h"

namespace tillora {

class ConfigLink {
 public:
  virtual ~ConfigLink() = default;
  virtual bool SetPort(std::uint16_t port) = 0;
  // First field in the most significant byte; 0.0.0.0 fails like an address nobody answers.
  virtual bool ConnectAddress(std::uint32_t address) = 0;
  // True when every byte was taken.
  virtual bool Send(const Bytes& bytes) = 0;
  // Ends the connection (FIN) while the address it was made from still exists. Always true.
  virtual bool Close() = 0;
  // The system's words for the last failure ("Connection refused"); empty after a success.
  virtual std::string LastError() const = 0;
};

}  // namespace tillora
