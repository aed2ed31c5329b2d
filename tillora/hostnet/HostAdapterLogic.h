// The computation behind CHostAdapter, apart from the system calls: which adapter counts as the
// computer's first Ethernet adapter, dotted text to numbers, the subnet tests and the ARP rows.
// An "address value" has the first dotted field in its most significant byte (192.168.123.100 is
// C0A87B64).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tillora {

namespace hostadapter {

using Bytes4 = std::array<std::uint8_t, 4>;

constexpr unsigned kLinkTypeEthernet = 1;  // ARPHRD_ETHER

struct LinkRow {
  int index = 0;
  std::string name;
  unsigned linkType = 0;
  bool loopback = false;
  bool wireless = false;
  bool up = true;    // a link switched off is a disabled adapter: the system lists none of those
  std::string kind;  // the link's kind ("bridge", "vxlan", "tun", "macvlan", "veth", ...)
  bool hasDevice = false;  // a card on a bus lies behind it
};

struct AddressRow {
  std::uint32_t address = 0;  // address value
  int prefixLength = 0;
  bool temporary = false;  // carries this program's mark (TemporaryLabel and a finite lifetime)
};

struct ArpRow {
  int ifindex = 0;
  std::uint32_t address = 0;         // address value
  std::vector<std::uint8_t> hwaddr;  // empty while unresolved
};

// What the computer shows of its first Ethernet adapter.
struct Snapshot {
  int ifindex = 0;
  std::string name;     // the system's name of the adapter ("eth0")
  std::string address;  // first own IPv4 address, dotted; "0.0.0.0" when it has none
  std::string mask;     // its mask, dotted; "0.0.0.0" when it has none
  int prefixLength = 0;
};

// The adapter the program works on: among the links whose type is Ethernet and that are neither
// loopback nor wireless, a real network card (a device behind it, no link kind) is taken before
// any virtual one (bridge, VXLAN, tap, macvlan, veth): where a card exists, the switched-on card
// with the lowest index, and never a virtual link, so that a bridge or a container's veth is not
// taken on a computer that has a card. Only where no card exists at all (inside a network
// namespace) the switched-on virtual link with the lowest index. nullopt when there is none.
// The network helper decides with this same rule which interface it may change.
std::optional<LinkRow> ChooseAdapter(const std::vector<LinkRow>& links);

// The prefix length a temporary address gets on the adapter: the adapter's own, or 24 when it
// has no address of its own (a /0 would take every destination away from the default route).
inline constexpr int kFallbackPrefixLength = 24;
int TemporaryPrefixLength(const std::optional<AddressRow>& own);

// The adapter's first address (in the order given) that is neither marked temporary nor one of
// `ignored`: addresses that this program added for a while are not the adapter's own.
std::optional<AddressRow> FirstOwnAddress(const std::vector<AddressRow>& addresses,
                                          const std::vector<std::uint32_t>& ignored);

// The label that marks an address this program added for a while, and the process it belongs
// to: the interface's name, ":tq" and the owner's pid in decimal, the name cut so that the whole
// stays within the 15 characters the kernel keeps ("eth0:tq4711", "enp0s31:tq12345").
std::string TemporaryLabel(const std::string& ifname, long ownerPid);
// What a label says. A temporary address of this program carries such a label and a finite
// lifetime; an address that someone else configured has neither. Earlier versions marked with
// the name cut to 12 characters and ":tq" alone: such an address is marked, with no owner.
struct TemporaryMark {
  bool marked = false;
  long owner = 0;  // 0: not said
};
TemporaryMark ReadTemporaryMark(const std::string& label, bool finiteLifetime,
                                const std::string& ifname);
bool IsTemporaryMark(const std::string& label, bool finiteLifetime, const std::string& ifname);

// Whether the owner named in a mark may still be running: a process holds its pid and started no
// later than the address was added, within 3 s (a pid taken again later belongs to a newer
// process). Times in
// hundredths of a second since boot; process start times count suspended time, address
// timestamps do not, so the time suspended so far is taken off the start (a doubt keeps the
// address, which the kernel removes when its lifetime ends).
bool OwnerMayBeRunning(const std::optional<std::uint64_t>& ownerStart, std::uint64_t suspendedSoFar,
                       std::uint32_t addressCreated);

// Whether the address, given to an interface with this prefix length, would be the broadcast
// address of its subnet: no connection can be made from it. Prefixes of 31 and 32 have none.
bool IsBroadcastUnder(std::uint32_t address, int prefixLength);

// The lifetime of a temporary address in seconds, from the setting's text (nullptr: not set).
// Every procedure gives its temporary addresses back within 8 seconds of adding them, so the
// setting is taken between kMinTemporaryLifetime and kMaxTemporaryLifetime; any other text gives
// the default.
inline constexpr unsigned kDefaultTemporaryLifetime = 60;
inline constexpr unsigned kMinTemporaryLifetime = 10;
inline constexpr unsigned kMaxTemporaryLifetime = 3600;
unsigned TemporaryLifetimeFrom(const char* text);

Snapshot MakeSnapshot(const LinkRow& link, const std::optional<AddressRow>& address);

std::string FormatDotted(std::uint32_t value);
std::uint32_t MaskFromPrefix(int prefixLength);  // 0..32; anything else clamps to the range

// Dotted text to numbers: the text is split at its first three dots and each part is read like
// atoi (leading blanks, a sign, digits up to the first other character; no digits gives 0).
std::uint32_t ParseDottedValue(const std::string& text);
Bytes4 ParseDottedBytes(const std::string& text);  // each part's low 8 bits, first part first

// True when (a AND m) equals (v AND m) byte by byte; an empty mask puts everything in the subnet.
bool IsInSubnet(const std::string& address, const std::string& mask, std::uint32_t value);
bool SameSubnet(const std::string& mask, std::uint32_t x, std::uint32_t y);

// The interface of the first row for the address; nullopt when no row has it.
std::optional<int> FindArpRow(const std::vector<ArpRow>& rows, std::uint32_t value);
// True when some row for the address has a hardware address whose bytes at indexes 2..5 are
// the four ID bytes; rows with fewer than six hardware bytes never match.
bool ArpRowsMatch(const std::vector<ArpRow>& rows, std::uint32_t value, const Bytes4& id);

}  // namespace hostadapter

}  // namespace tillora
