// What the program does to its link: open a serial port or a USB printer node, set the line,
// purge, write within the port's time-outs, and listen for an answer. Every call on the link's
// descriptor is here. None of these shows a message; a failure keeps the system's reason in
// *reason (when reason is not null) for the caller to pass on. Results the program does not look
// at are returned anyway so that callers say so by ignoring them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/serial.h"
#include "quellin/links/LinkHandle.h"

namespace quellin {

// Opens the port named as typed (COMn is /dev/ttyS(n-1), a name starting with '/' is a path,
// any other name is under /dev) for this process alone. Only an existing serial line (a tty, as
// the kernel files it) is taken. A zero handle when it cannot be had.
CLinkHandle OpenSerialPort(const std::string& portName, std::string* reason);

// Opens a USB printer node read-write for this process alone. The node is never created: a
// missing node, and a node that is not the USB printer driver's, is a failed open. The
// invalid-handle value when it cannot be had.
CLinkHandle OpenPrinterNode(const std::string& nodePath, std::string* reason);

// The rate, 8N1, flow control and modem lines of line; everything else stays as the port had it.
bool ApplyLineSettings(const CLinkHandle& link, const platform::SerialLine& line);

// Drops what waits in the receive buffer and what this port still has to transmit (on a
// pseudo-terminal the receive buffer only: what it has to transmit is on the wire already).
bool PurgeLink(const CLinkHandle& link);

// Writes all bytes within the link's write time-outs. False on a link that is not open, on a
// device error, and when the time-out passes first (the reason then says how far it came). Zero
// bytes: nothing to send, true at once.
bool WriteLink(const CLinkHandle& link, std::span<const std::uint8_t> bytes, std::string* reason);

struct AnswerRead {
  std::vector<std::uint8_t> bytes;
  // The read itself failed (a device error, the device gone, a link that is not open) before a
  // byte came: not the same as a module that sent nothing.
  bool failed = false;
  std::string reason;  // the system's reason when failed ("read: Input/output error")
};

// Collects what the device sends within windowMs (on the program's clock), ending early once
// bytes came and then nothing for quietMs, or maxBytes are in, or the device fails.
AnswerRead ReadAnswer(const CLinkHandle& link, unsigned windowMs, unsigned quietMs,
                      std::size_t maxBytes);

}  // namespace quellin
