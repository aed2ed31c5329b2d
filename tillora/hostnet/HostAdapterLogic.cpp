/*
 * Pure computation on the rows, texts and numbers passed in: no state is kept, so the calls need
 * no fixed order. Link rows are narrowed to one by ChooseAdapter and address rows by
 * FirstOwnAddress, and MakeSnapshot turns such a pair into display text. TemporaryLabel and
 * ReadTemporaryMark are two halves of one format: the reader rebuilds the label through the writer
 * and compares. Dotted text enters through SplitParts, and both subnet tests end in the same
 * bytewise comparison.
 */
#include "tillora/hostnet/HostAdapterLogic.h"

#include <algorithm>

namespace tillora {

namespace hostadapter {
namespace {

// One part in the manner of atoi. Out-of-range values wrap modulo 2^32 instead of being
// undefined; only the low bits are ever used.
std::uint32_t AtoiPart(const std::string& text, std::size_t begin, std::size_t end) {
  std::size_t i = begin;
  auto isBlank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  while (i < end && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint32_t value = 0;
  for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  // Negation stays unsigned, so "-1" gives FFFFFFFF, which ParseDottedBytes cuts to 255.
  return negative ? 0u - value : value;
}

std::array<std::uint32_t, 4> SplitParts(const std::string& text) {
  std::array<std::uint32_t, 4> parts{};
  std::size_t begin = 0;
  for (int i = 0; i < 4; ++i) {
    // The last part runs to the end of the text, further dots included.
    std::size_t end = i < 3 ? text.find('.', begin) : std::string::npos;
    if (end == std::string::npos) end = text.size();
    parts[i] = AtoiPart(text, begin, end);
    if (end >= text.size()) break;  // fewer than three dots: the missing parts are 0
    begin = end + 1;
  }
  return parts;
}

Bytes4 ValueBytes(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// Bits that are 0 in the mask are ignored wherever they stand, so a mask with gaps works too.
bool BytesInSubnet(const Bytes4& a, const Bytes4& m, const Bytes4& b) {
  for (int i = 0; i < 4; ++i) {
    if ((a[i] & m[i]) != (b[i] & m[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<LinkRow> ChooseAdapter(const std::vector<LinkRow>& links) {
  auto isCard = [](const LinkRow& link) { return link.kind.empty() && link.hasDevice; };
  // This pass leaves `up` out on purpose: a card that is switched off still rules out virtual
  // links. With eth0 down and a bridge up, the result is nullopt, not the bridge.
  bool anyCard = false;
  for (const LinkRow& link : links) {
    if (link.linkType != kLinkTypeEthernet || link.loopback || link.wireless) continue;
    if (isCard(link)) anyCard = true;
  }
  std::optional<LinkRow> best;
  for (const LinkRow& link : links) {
    if (link.linkType != kLinkTypeEthernet || link.loopback || link.wireless || !link.up) continue;
    if (anyCard && !isCard(link)) continue;
    if (!best || link.index < best->index) best = link;
  }
  return best;
}

int TemporaryPrefixLength(const std::optional<AddressRow>& own) {
  // An own prefix length of 0 falls back as well, not just a missing address.
  return own && own->prefixLength > 0 ? own->prefixLength : kFallbackPrefixLength;
}

std::optional<AddressRow> FirstOwnAddress(const std::vector<AddressRow>& addresses,
                                          const std::vector<std::uint32_t>& ignored) {
  for (const AddressRow& row : addresses) {
    if (row.temporary) continue;
    if (std::find(ignored.begin(), ignored.end(), row.address) == ignored.end()) return row;
  }
  return std::nullopt;
}

namespace {

constexpr std::size_t kLabelMax = 15;  // IFNAMSIZ less the terminator
constexpr const char* kMark = ":tq";

}  // namespace

std::string TemporaryLabel(const std::string& ifname, long ownerPid) {
  // A pid of 0 or less is written as "0", which ReadTemporaryMark does not accept as a mark, so
  // the owner must be positive.
  const std::string digits = std::to_string(ownerPid > 0 ? ownerPid : 0);
  // The digits take precedence over the name, yet are capped at 11 so that at least one character
  // of the name remains. For enp0s31f6 and pid 12345 the room is 15 - 3 - 5 = 7, giving
  // "enp0s31:tq12345".
  const std::size_t room = kLabelMax - 3 - std::min<std::size_t>(digits.size(), kLabelMax - 4);
  return ifname.substr(0, room) + kMark + digits.substr(0, kLabelMax - 4);
}

TemporaryMark ReadTemporaryMark(const std::string& label, bool finiteLifetime,
                                const std::string& ifname) {
  TemporaryMark mark;
  if (!finiteLifetime) return mark;
  if (label == ifname.substr(0, 12) + kMark) {
    mark.marked = true;
    return mark;
  }
  const std::size_t at = label.rfind(kMark);
  if (at == std::string::npos) return mark;
  const std::string digits = label.substr(at + 3);
  // A leading zero is refused because an owner of 0 means "not said"; at most seven digits keep
  // the sum below well within a long.
  if (digits.empty() || digits.size() > 7 || digits[0] == '0') return mark;
  long pid = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return mark;
    pid = pid * 10 + (c - '0');
  }
  // Rebuilding the label checks the name and its cut together: "eth0:tq4711" is no mark on eth1,
  // nor is "enp0s3:tq12345" on enp0s31f6, where the cut leaves "enp0s31".
  if (label != TemporaryLabel(ifname, pid)) return mark;
  mark.marked = true;
  mark.owner = pid;
  return mark;
}

bool IsTemporaryMark(const std::string& label, bool finiteLifetime, const std::string& ifname) {
  return ReadTemporaryMark(label, finiteLifetime, ifname).marked;
}

bool OwnerMayBeRunning(const std::optional<std::uint64_t>& ownerStart, std::uint64_t suspendedSoFar,
                       std::uint32_t addressCreated) {
  if (!ownerStart) return false;
  // The address's time comes from the kernel's tick counter, which may lag the clock of process
  // start times by a few tenths (measured on a virtual machine): 3 s of slack. A pid is handed out
  // again only after the whole range has been used, so a process that ended and a new one with
  // its pid are never that close; a doubt keeps the address until its lifetime ends.
  constexpr std::uint64_t kSlack = 300;
  // Stops at 0, since an unsigned wrap would make the start look huge and the owner gone. Start
  // 50000 less 20000 suspended is 30000: an address created at 29800 keeps its owner (limit
  // 30100), one created at 29600 does not (29900).
  const std::uint64_t start = *ownerStart > suspendedSoFar ? *ownerStart - suspendedSoFar : 0;
  return start <= std::uint64_t{addressCreated} + kSlack;
}

bool IsBroadcastUnder(std::uint32_t address, int prefixLength) {
  if (prefixLength < 0 || prefixLength > 30) return false;
  const std::uint32_t host = ~MaskFromPrefix(prefixLength);
  return (address & host) == host;
}

unsigned TemporaryLifetimeFrom(const char* text) {
  if (text == nullptr || *text == '\0') return kDefaultTemporaryLifetime;
  unsigned value = 0;
  for (const char* p = text; *p; ++p) {
    // Testing the value before it grows keeps it at 36009 or less, so digits of any length cannot
    // overflow it.
    if (*p < '0' || *p > '9' || value > kMaxTemporaryLifetime) return kDefaultTemporaryLifetime;
    value = value * 10 + static_cast<unsigned>(*p - '0');
  }
  // Out-of-range values are not clamped to the nearest limit: "5" and "7200" both give 60.
  if (value < kMinTemporaryLifetime || value > kMaxTemporaryLifetime) {
    return kDefaultTemporaryLifetime;
  }
  return value;
}

Snapshot MakeSnapshot(const LinkRow& link, const std::optional<AddressRow>& address) {
  Snapshot snap;
  snap.ifindex = link.index;
  snap.name = link.name;
  snap.prefixLength = address ? address->prefixLength : 0;
  snap.address = FormatDotted(address ? address->address : 0);
  snap.mask = FormatDotted(address ? MaskFromPrefix(address->prefixLength) : 0);
  return snap;
}

std::string FormatDotted(std::uint32_t value) {
  const Bytes4 b = ValueBytes(value);
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
         std::to_string(b[3]);
}

std::uint32_t MaskFromPrefix(int prefixLength) {
  prefixLength = std::clamp(prefixLength, 0, 32);
  // Shifting a 32-bit value by 32 is undefined, so /0 must return before the shift.
  if (prefixLength == 0) return 0;
  return 0xFFFFFFFFu << (32 - prefixLength);
}

std::uint32_t ParseDottedValue(const std::string& text) {
  const auto p = SplitParts(text);
  return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

Bytes4 ParseDottedBytes(const std::string& text) {
  const auto p = SplitParts(text);
  // The casts drop the higher bits: a part of 300 becomes 44.
  return {static_cast<std::uint8_t>(p[0]), static_cast<std::uint8_t>(p[1]),
          static_cast<std::uint8_t>(p[2]), static_cast<std::uint8_t>(p[3])};
}

bool IsInSubnet(const std::string& address, const std::string& mask, std::uint32_t value) {
  return BytesInSubnet(ParseDottedBytes(address), ParseDottedBytes(mask), ValueBytes(value));
}

bool SameSubnet(const std::string& mask, std::uint32_t x, std::uint32_t y) {
  return BytesInSubnet(ValueBytes(x), ParseDottedBytes(mask), ValueBytes(y));
}

std::optional<int> FindArpRow(const std::vector<ArpRow>& rows, std::uint32_t value) {
  for (const ArpRow& row : rows) {
    // An unresolved row counts here, unlike in ArpRowsMatch, and the first row wins when several
    // interfaces list the address.
    if (row.address == value) return row.ifindex;
  }
  return std::nullopt;
}

bool ArpRowsMatch(const std::vector<ArpRow>& rows, std::uint32_t value, const Bytes4& id) {
  for (const ArpRow& row : rows) {
    // The size test guards the read of bytes 2 to 5 below. A row that fails is passed over,
    // because a later row for the same address may still match.
    if (row.address != value || row.hwaddr.size() < 6) continue;
    if (std::equal(id.begin(), id.end(), row.hwaddr.begin() + 2)) return true;
  }
  return false;
}

}  // namespace hostadapter

}  // namespace tillora
