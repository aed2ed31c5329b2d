// What every printer link offers: opened for the chosen port, written to, closed.
// CNetLink, CPortLink and CUsbLink are the kinds behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tillora/links/PortKind.h"

namespace tillora {

// The port choice, as much as each kind needs to be opened: Enet the printer's address,
// COM the port name and its rate, LPT the port name, USB nothing (the printer is found by its ids).
struct PortChoice {
  PortKind kind = PortKind::Enet;
  std::uint32_t address = 0;  // first field in the most significant byte
  std::string comName;
  std::uint32_t baudRate = 0;
  std::string lptName;
};

class PrinterLink {
 public:
  virtual ~PrinterLink() = default;

  // Opens the link of choice.kind, closing whatever the link held before. A link reports by its
  // result only and never shows a message.
  virtual bool Open(const PortChoice& choice) = 0;
  // True when every byte went out within the link's deadline.
  virtual bool Write(const void* bytes, std::size_t length) = 0;
  virtual bool IsOpen() const = 0;
  // Closing a link that holds nothing is harmless; always true.
  virtual bool Close() = 0;
  // The system's words for the last failure of Open or Write ("Device or resource busy"); empty
  // when none is known.
  virtual std::string LastError() const { return {}; }
};

}  // namespace tillora
