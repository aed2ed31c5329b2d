/*
 * Turns a PrinterState into the status bytes a host reads, and finds the commands that ask for
 * them. StatusRequestScanner::Feed runs each byte it does not skip through two matchers, one for
 * DLE and one for GS commands, and returns the finished requests in the order they were completed.
 * AnswerFor then picks the bytes for one request from the state and the identity. Only the scanner
 * keeps anything between calls, so each stream needs its own.
 */
#include "tools/printer-sim/status_responder.h"

#include <algorithm>

namespace printersim {

namespace {

constexpr std::uint8_t kDle = 0x10, kGs = 0x1D;
// Bits 1 and 4 are always on in a real-time status byte and bit 4 in the first byte of an
// automatic status block; a GS r or GS I byte keeps bit 4 off. That is how a host tells the
// answers apart when they arrive mixed on one line.
constexpr std::uint8_t kRealTimeFixed = 0x12;
constexpr std::uint8_t kAsbFixed = 0x10;

// Both arrays hold the whole command, lead byte included, so that Step can compare them by
// position in the partial.
constexpr std::array<std::uint8_t, 5> kPowerOff = {0x10, 0x14, 0x02, 0x01, 0x08};
constexpr std::array<std::uint8_t, 10> kClearBuffers = {0x10, 0x14, 0x08, 0x01, 0x03,
                                                        0x14, 0x01, 0x06, 0x02, 0x08};

bool NearEnd(const PrinterState& s) {
  // The near-end sensor sits before the end sensor on the roll: an ended roll is near its end too.
  return s.paper != PaperLevel::kOk;
}
bool End(const PrinterState& s) {
  return s.paper == PaperLevel::kEnd;
}

// Frames a text answer as '_', the text, then a zero byte: "1.00" goes out as 5F 31 2E 30 30 00.
Bytes Block(std::string_view text) {
  Bytes out;
  out.reserve(text.size() + 2);
  out.push_back('_');
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0x00);
  return out;
}

}  // namespace

const char* PaperLevelName(PaperLevel p) {
  switch (p) {
    case PaperLevel::kOk:
      return "ok";
    case PaperLevel::kNearEnd:
      return "near-end";
    case PaperLevel::kEnd:
      return "end";
  }
  // Reached only with a value outside the enum; the switch names every level.
  return "ok";
}

const char* PrinterErrorName(PrinterError e) {
  switch (e) {
    case PrinterError::kNone:
      return "none";
    case PrinterError::kCutter:
      return "cutter";
    case PrinterError::kUnrecoverable:
      return "unrecoverable";
    case PrinterError::kAutoRecoverable:
      return "auto-recoverable";
  }
  return "none";
}

// One change can touch several groups. Paper going from ok to end also takes the printer offline
// and gives kAsbOnline | kAsbPaper, 0x0A, while ok to near-end gives 0x08 alone.
std::uint8_t AsbChanges(const PrinterState& before, const PrinterState& after) {
  std::uint8_t changed = 0;
  if (before.drawer_high != after.drawer_high) changed |= kAsbDrawer;
  // The cover has a bit of its own in the block, so opening it counts even when an error already
  // keeps the printer offline.
  if (before.Offline() != after.Offline() || before.cover_open != after.cover_open)
    changed |= kAsbOnline;
  if (before.error != after.error) changed |= kAsbError;
  if (before.paper != after.paper) changed |= kAsbPaper;
  return changed;
}

// Starts from the fixed bits and adds those of the chosen n; another n gets the fixed bits alone.
// With the roll ended and nothing else wrong, n = 1 gives 0x1A, n = 2 gives 0x32 and n = 4 gives
// 0x7E.
std::uint8_t RealTimeStatus(const PrinterState& s, int n) {
  std::uint8_t b = kRealTimeFixed;
  switch (n) {
    case 1:
      if (s.drawer_high) b |= 0x04;
      if (s.Offline()) b |= 0x08;
      break;
    case 2:
      if (s.cover_open) b |= 0x04;
      if (End(s)) b |= 0x20;
      if (s.error != PrinterError::kNone) b |= 0x40;
      break;
    case 3:
      if (s.error == PrinterError::kCutter) b |= 0x08;
      if (s.error == PrinterError::kUnrecoverable) b |= 0x20;
      if (s.error == PrinterError::kAutoRecoverable) b |= 0x40;
      break;
    case 4:
      if (NearEnd(s)) b |= 0x0C;
      if (End(s)) b |= 0x60;
      break;
    default:
      break;
  }
  return b;
}

// Near-end gives 0x03 and an ended roll 0x0F, since End implies NearEnd. AsbBlock reuses this as
// its third byte.
std::uint8_t PaperSensorStatus(const PrinterState& s) {
  return static_cast<std::uint8_t>((NearEnd(s) ? 0x03 : 0) | (End(s) ? 0x0C : 0));
}

std::uint8_t DrawerStatus(const PrinterState& s) {
  return s.drawer_high ? 0x01 : 0x00;
}

// The error bits match those of RealTimeStatus n = 3, without its fixed bits. An open cover with
// all else in order gives 38 00 00 00.
std::array<std::uint8_t, 4> AsbBlock(const PrinterState& s) {
  std::uint8_t b1 = kAsbFixed;
  if (s.drawer_high) b1 |= 0x04;
  if (s.Offline()) b1 |= 0x08;
  if (s.cover_open) b1 |= 0x20;
  std::uint8_t b2 = 0;
  if (s.error == PrinterError::kCutter) b2 |= 0x08;
  if (s.error == PrinterError::kUnrecoverable) b2 |= 0x20;
  if (s.error == PrinterError::kAutoRecoverable) b2 |= 0x40;
  return {b1, b2, PaperSensorStatus(s), 0x00};
}

// The single-byte ids answer to n as a number or as its ASCII digit (1 or 49) and go out bare; the
// texts are framed by Block.
std::optional<Bytes> PrinterInfo(const PrinterIdentity& id, std::uint8_t n) {
  switch (n) {
    case 1:
    case 49:
      return Bytes{id.model_id};
    case 2:
    case 50:
      return Bytes{id.type_id};
    case 3:
    case 51:
      return Bytes{id.rom_id};
    case 65:
      return Block(id.firmware);
    case 66:
      return Block(id.maker);
    case 67:
      return Block(id.product);
    case 68:
      return Block(id.serial);
    case 69:
      return Block(id.font);
    default:
      return std::nullopt;
  }
}

// On false the partial is always empty, which lets Feed offer the same byte again as a possible
// lead. True means the byte was used up, even if the command was then ignored.
bool StatusRequestScanner::Step(Partial& p, std::uint8_t b, std::uint8_t lead,
                                std::vector<StatusRequest>& out) {
  if (p.size == 0) {
    if (b != lead) return false;
    p.bytes[0] = b;
    p.size = 1;
    return true;
  }
  // Cannot run past the ten bytes: the longest command, kClearBuffers, is emitted at exactly that
  // size, and every other path empties the partial sooner.
  p.bytes[p.size++] = b;
  auto emit = [&](StatusRequest::Kind kind, std::uint8_t n) {
    // The bytes are copied out before the size is reset, as the size marks where the command ends.
    out.push_back({kind, n, Bytes(p.bytes.begin(), p.bytes.begin() + p.size)});
    p.size = 0;
    return true;
  };
  auto drop = [&] {
    p.size = 0;
    return false;
  };
  const std::uint8_t second = p.bytes[1];
  if (lead == kGs) {
    if (second != 'r' && second != 'I' && second != 'a') return drop();
    // The third byte is the parameter whatever its value, so it is not checked here; AnswerFor
    // sorts out the ones without an answer.
    if (p.size < 3) return true;
    const auto kind = second == 'r'   ? StatusRequest::Kind::kPaperStatus
                      : second == 'I' ? StatusRequest::Kind::kPrinterInfo
                                      : StatusRequest::Kind::kAutoStatus;
    return emit(kind, b);
  }
  switch (second) {
    case 0x04:
      if (p.size < 3) return true;
      if (b >= 1 && b <= 4) return emit(StatusRequest::Kind::kRealTimeStatus, b);
      p.size = 0;
      return true;  // another n: taken and ignored
    case 0x05:
      if (p.size < 3) return true;
      if (b == 1 || b == 2) return emit(StatusRequest::Kind::kRecover, b);
      p.size = 0;
      return true;
    case 0x14: {
      if (p.size < 3) return true;
      const std::uint8_t fn = p.bytes[2];
      if (fn == 1) {
        // The drawer pulse: printed (and logged) by the interpreter, nothing to answer.
        if (p.size == 5) p.size = 0;
        return true;
      }
      std::span<const std::uint8_t> want;
      StatusRequest::Kind kind;
      if (fn == 2) {
        want = kPowerOff;
        kind = StatusRequest::Kind::kPowerOff;
      } else if (fn == 8) {
        want = kClearBuffers;
        kind = StatusRequest::Kind::kClearBuffers;
      } else {
        p.size = 0;
        return true;
      }
      // Checks just the newest byte, as the earlier ones were compared when they arrived. A
      // mismatch drops the partial, and the breaking byte may itself be a new DLE.
      if (p.bytes[p.size - 1] != want[p.size - 1]) return drop();
      if (p.size == want.size()) return emit(kind, fn);
      return true;
    }
    default:
      return drop();
  }
}

std::vector<StatusRequest> StatusRequestScanner::Feed(std::span<const std::uint8_t> bytes) {
  std::vector<StatusRequest> out;
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* end = p + bytes.size();
  TwoByteFinder leads(end, kDle, kGs);
  while (p < end) {
    // Skipping is allowed only while both matchers are idle; a started command needs the very next
    // byte.
    if (dle_.size == 0 && gs_.size == 0) {
      // Plain text is most of a job: skip to the next byte that can start a command.
      p = leads.Next(p);
      if (p == end) break;
    }
    const std::uint8_t b = *p++;
    // A byte that breaks a started command may begin the next one.
    if (!Step(dle_, b, kDle, out) && dle_.size == 0) Step(dle_, b, kDle, out);
    // Both matchers see the same byte: 1D 72 10 04 01 yields GS r with n = 16 and then DLE EOT 1.
    if (!Step(gs_, b, kGs, out) && gs_.size == 0) Step(gs_, b, kGs, out);
  }
  return out;
}

Bytes AnswerFor(const StatusRequest& r, const PrinterState& s, const PrinterIdentity& id) {
  switch (r.kind) {
    case StatusRequest::Kind::kRealTimeStatus:
      return {RealTimeStatus(s, r.n)};
    case StatusRequest::Kind::kPowerOff:
      return {0x3B, 0x30, 0x00};
    case StatusRequest::Kind::kClearBuffers:
      return {0x37, 0x25, 0x00};
    case StatusRequest::Kind::kPaperStatus:
      if (r.n == 1 || r.n == 49) return {PaperSensorStatus(s)};
      if (r.n == 2 || r.n == 50) return {DrawerStatus(s)};
      return {};
    case StatusRequest::Kind::kPrinterInfo:
      return PrinterInfo(id, r.n).value_or(Bytes{});
    case StatusRequest::Kind::kRecover:
    case StatusRequest::Kind::kAutoStatus:
      return {};
  }
  return {};
}

}  // namespace printersim
