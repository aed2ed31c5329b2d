// What the printer answers about itself: the state a technician sets on the control channel (cover,
// paper, drawer connector, error), the answer bytes of the status and information commands, and a
// matcher that spots those commands in the received stream. Pure: no sockets, no clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/printer-sim/hex.h"

namespace printersim {

enum class PaperLevel { kOk, kNearEnd, kEnd };
enum class PrinterError { kNone, kCutter, kUnrecoverable, kAutoRecoverable };

struct PrinterState {
  bool cover_open = false;
  PaperLevel paper = PaperLevel::kOk;
  bool drawer_high = false;  // level of pin 3 of the drawer kick-out connector
  PrinterError error = PrinterError::kNone;

  // A printer stops taking paper jobs while its cover is open, its roll has ended or it is in
  // error.
  bool Offline() const {
    return cover_open || paper == PaperLevel::kEnd || error != PrinterError::kNone;
  }
  bool operator==(const PrinterState&) const = default;
};

const char* PaperLevelName(PaperLevel p);
const char* PrinterErrorName(PrinterError e);

// The groups of the automatic status back enable byte (GS a n): which changes send a block.
inline constexpr std::uint8_t kAsbDrawer = 0x01;
inline constexpr std::uint8_t kAsbOnline = 0x02;
inline constexpr std::uint8_t kAsbError = 0x04;
inline constexpr std::uint8_t kAsbPaper = 0x08;

// The groups whose bits differ between two states.
std::uint8_t AsbChanges(const PrinterState& before, const PrinterState& after);

// DLE EOT n, n = 1 (printer), 2 (offline cause), 3 (error cause), 4 (roll paper sensor).
std::uint8_t RealTimeStatus(const PrinterState& s, int n);
// GS r 1 (paper sensors) and GS r 2 (drawer kick-out connector).
std::uint8_t PaperSensorStatus(const PrinterState& s);
std::uint8_t DrawerStatus(const PrinterState& s);
// The four-byte automatic status back block.
std::array<std::uint8_t, 4> AsbBlock(const PrinterState& s);

// What GS I answers with, fixed for one printer.
struct PrinterIdentity {
  std::uint8_t model_id = 0x20;
  std::uint8_t type_id = 0x03;  // multi-byte characters, autocutter
  std::uint8_t rom_id = 0x01;
  std::string firmware = "1.00";
  std::string maker = "printer-sim";
  std::string product;  // the model text
  std::string serial = "PS0000000001";
  std::string font;  // the Chinese character set
};
// The answer to GS I n; none for an n the printer does not answer.
std::optional<Bytes> PrinterInfo(const PrinterIdentity& id, std::uint8_t n);

// A status or information command found in the stream.
struct StatusRequest {
  enum class Kind {
    kRealTimeStatus,  // DLE EOT n
    kRecover,         // DLE ENQ 1 / 2: clear a recoverable error (2 also clears the buffers)
    kPowerOff,        // DLE DC4 2 1 8
    kClearBuffers,    // DLE DC4 8 1 3 20 1 6 2 8
    kPaperStatus,     // GS r n
    kPrinterInfo,     // GS I n
    kAutoStatus,      // GS a n
  };
  Kind kind;
  std::uint8_t n = 0;
  Bytes bytes;  // the command as received
};

// Finds the commands above wherever they appear in the raw stream, also inside the data of another
// command, as the printer's receive stage does for the real-time ones; a command split across
// reads still counts. The DLE and the GS commands are matched apart, so that a real-time command
// inside a GS command's parameter is still seen. The bytes themselves are left to the interpreter.
class StatusRequestScanner {
 public:
  std::vector<StatusRequest> Feed(std::span<const std::uint8_t> bytes);

 private:
  struct Partial {
    std::array<std::uint8_t, 10> bytes{};
    std::size_t size = 0;
  };
  // Adds b to p; a finished command goes into out. Returns whether b was taken.
  static bool Step(Partial& p, std::uint8_t b, std::uint8_t lead, std::vector<StatusRequest>& out);

  Partial dle_, gs_;
};

// The bytes a request is answered with (none: no answer).
Bytes AnswerFor(const StatusRequest& r, const PrinterState& s, const PrinterIdentity& id);

}  // namespace printersim
