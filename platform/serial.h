// Serial and parallel port devices: an exclusive open that accepts only character devices,
// termios line settings in one place, writes with an optional deadline, and the buffer purge.
//
// Windows lets a program size a port's driver queues; Linux has no such setting (the tty layer
// keeps its own fixed buffers), so there is nothing here for it and callers skip that step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/device_kind.h"
#include "platform/unique_fd.h"

namespace platform {

struct OpenOptions {
  // A port is claimed for this process alone: flock(LOCK_EX | LOCK_NB) on the device, plus
  // TIOCEXCL when it is a terminal. A second exclusive open of the same device fails while the
  // first is held.
  bool exclusive = true;
  // The device kinds (DeviceKind bits) the port may be; any other device is refused before it
  // is opened.
  unsigned kinds = kAnyCharDevice;
};

// Opens an existing character device for reading and writing, without making it the controlling
// terminal. The node is never created or truncated; anything that is not a character device
// (a regular file, a directory, a FIFO, a missing path), and any device not of options.kinds, is
// refused before it is opened. Open never waits for a modem line; the descriptor stays
// non-blocking, and the writes below wait with poll instead. Invalid with *error on failure.
UniqueFd OpenCharDevice(const std::string& path, const OpenOptions& options, std::string* error);

bool IsTerminal(int fd);

// Closes a device opened by OpenCharDevice. A terminal's exclusive flag outlives this descriptor
// while any other holds the tty (the far side of a pty, a getty), and would refuse every later
// open by a user without CAP_SYS_ADMIN: it is cleared first.
void CloseCharDevice(UniqueFd& fd);

struct SerialLine {
  std::uint32_t baud = 9600;
  // Hardware flow control (CRTSCTS). Unset: as the port had it. Software flow control
  // (IXON/IXOFF/IXANY) is always off: see SetRawBytes.
  std::optional<bool> rtsCtsFlow = std::nullopt;
  // Modem output lines to hold after the settings. Unset: as the port had them.
  std::optional<bool> rts = std::nullopt;
  std::optional<bool> dtr = std::nullopt;
};

// On a terminal, lets bytes pass unchanged (no newline translation, no echo, no signal
// characters, no software flow control) and changes nothing else: rate, framing and hardware
// flow control stay. A freshly opened tty translates "\n" to "\r\n", which would corrupt printer
// commands, and takes DC1/DC3 (11, 13) as XON/XOFF: they would be swallowed on the way in and a
// DC3 from the device would stop output. Fails on a non-terminal.
bool SetRawBytes(int fd, std::string* error);

// Reads the port's settings, applies the baud rate, 8 data bits, no parity, one stop bit, raw
// bytes as SetRawBytes, carrier detect ignored (CLOCAL), the flow control and modem lines as
// asked, and writes the settings back. Fails on a device that is not a terminal (a parallel
// port), on a rate the table does not know, and when the driver refuses. The termios part is
// applied before the modem lines; a device without modem lines (a pty) fails only when asked to
// set them.
bool SetSerialLine(int fd, const SerialLine& line, std::string* error);

// Writes all length bytes. With a deadline the write gives up (false) when the bytes cannot all
// be handed to the driver within deadlineMs (any value: a deadline beyond the clock's range is
// no deadline); without one it waits as long as the device does.
// Partial writes and interrupted calls are continued. Zero bytes: true at once.
bool WriteAll(int fd, const void* bytes, std::size_t length,
              std::optional<std::uint64_t> deadlineMs, std::string* error);

// Drops what is waiting in the port's transmit and receive buffers (tcflush TCIOFLUSH).
bool PurgePort(int fd, std::string* error);

}  // namespace platform
