// The adapter choice, dotted-text parsing, subnet tests and ARP row matching, over given lists.
#include <gtest/gtest.h>

#include "tillora/hostnet/HostAdapterLogic.h"

using namespace tillora;

namespace ha = hostadapter;

namespace {

constexpr unsigned kEther = 1;
constexpr unsigned kLoopback = 772;
constexpr unsigned kNone = 65534;  // a tun device in tun mode
constexpr unsigned kIeee80211 = 801;

ha::LinkRow Link(int index, const char* name, unsigned type, bool loopback = false,
                 bool wireless = false, bool up = true) {
  return {index, name, type, loopback, wireless, up, "", false};
}

// A network card: a device behind it and no link kind.
ha::LinkRow Card(int index, const char* name, bool up = true) {
  return {index, name, kEther, false, false, up, "", true};
}

// A virtual Ethernet-type link of the given kind.
ha::LinkRow Virtual(int index, const char* name, const char* kind) {
  return {index, name, kEther, false, false, true, kind, false};
}

// One case of the adapter choice: the links the kernel lists, and the one that must be chosen.
struct AdapterCase {
  const char* what;
  std::vector<ha::LinkRow> links;
  const char* expected;  // nullptr: no adapter
};

template <std::size_t N>
void ExpectChosen(const AdapterCase (&cases)[N]) {
  for (const AdapterCase& c : cases) {
    const auto chosen = ha::ChooseAdapter(c.links);
    if (c.expected) {
      ASSERT_TRUE(chosen.has_value()) << c.what;
      EXPECT_EQ(chosen->name, c.expected) << c.what;
    } else {
      EXPECT_FALSE(chosen.has_value()) << c.what;
    }
  }
}

TEST(ChooseAdapter, TakesTheFirstWiredEthernetLinkByIndex) {
  const AdapterCase cases[] = {
      {"wireless first, Ethernet second",
       {Link(1, "lo", kLoopback, true), Link(2, "wlan0", kEther, false, true),
        Link(3, "eth0", kEther)},
       "eth0"},
      {"tunnel before Ethernet", {Link(2, "tun0", kNone), Link(3, "veth0", kEther)}, "veth0"},
      {"802.11 link type", {Link(2, "wlp1", kIeee80211), Link(5, "eno1", kEther)}, "eno1"},
      {"lowest index wins whatever the list order",
       {Link(7, "eth1", kEther), Link(4, "eth0", kEther)},
       "eth0"},
      {"a switched-off Ethernet link before the one in use",
       {Link(2, "ifb0", kEther, false, false, false), Link(4, "eth0", kEther)},
       "eth0"},
      {"loopback flag on an Ethernet type", {Link(2, "weird", kEther, true)}, nullptr},
      {"only loopback and tunnels",
       {Link(1, "lo", kLoopback, true), Link(2, "tun0", kNone)},
       nullptr},
      {"no links at all", {}, nullptr},
  };
  ExpectChosen(cases);
}

TEST(ChooseAdapter, ARealCardBeforeEveryVirtualLink) {
  const AdapterCase cases[] = {
      {"a bridge with a lower index than the card",
       {Virtual(2, "br0", "bridge"), Card(3, "enp3s0")},
       "enp3s0"},
      {"a container's veth, a VXLAN, a tap and a macvlan before the card",
       {Virtual(2, "veth1a2b", "veth"), Virtual(3, "vxlan0", "vxlan"), Virtual(4, "tap0", "tun"),
        Virtual(5, "macvlan0", "macvlan"), Card(9, "eno1")},
       "eno1"},
      {"a device behind a link of some kind is no plain card",
       {{2, "bond0", kEther, false, false, true, "bond", true}, Card(6, "eth1")},
       "eth1"},
      {"two cards: the lower index", {Card(7, "eth1"), Card(4, "eth0")}, "eth0"},
      {"a switched-off card: still never a virtual link",
       {Virtual(2, "docker0", "bridge"), Card(3, "eth0", false)},
       nullptr},
      {"no card at all (a network namespace): the first virtual one",
       {Virtual(5, "vh1", "veth"), Virtual(3, "vh0", "veth")},
       "vh0"},
  };
  ExpectChosen(cases);
}

TEST(Snapshot, FirstAddressOnlyAndMaskFromThePrefix) {
  const ha::LinkRow eth = Link(3, "eth0", kEther);
  // Two addresses: only the first counts.
  const std::vector<ha::AddressRow> two{{0x0A01021E, 24}, {0xC0A80505, 16}};
  auto snap = ha::MakeSnapshot(eth, ha::FirstOwnAddress(two, {}));
  EXPECT_EQ(snap.name, "eth0");
  EXPECT_EQ(snap.ifindex, 3);
  EXPECT_EQ(snap.address, "10.1.2.30");
  EXPECT_EQ(snap.mask, "255.255.255.0");
  EXPECT_EQ(snap.prefixLength, 24);

  // An address this program added itself is passed over, even when the kernel lists it first.
  snap = ha::MakeSnapshot(eth,
                          ha::FirstOwnAddress({{0xC0A87B71, 24}, {0x0A01021E, 20}}, {0xC0A87B71}));
  EXPECT_EQ(snap.address, "10.1.2.30");
  EXPECT_EQ(snap.mask, "255.255.240.0");

  // An Ethernet adapter without an IPv4 address.
  snap = ha::MakeSnapshot(eth, ha::FirstOwnAddress({}, {}));
  EXPECT_EQ(snap.name, "eth0");
  EXPECT_EQ(snap.address, "0.0.0.0");
  EXPECT_EQ(snap.mask, "0.0.0.0");
}

TEST(MaskFromPrefix, EdgesOfTheRange) {
  EXPECT_EQ(ha::MaskFromPrefix(0), 0u);
  EXPECT_EQ(ha::MaskFromPrefix(1), 0x80000000u);
  EXPECT_EQ(ha::MaskFromPrefix(24), 0xFFFFFF00u);
  EXPECT_EQ(ha::MaskFromPrefix(31), 0xFFFFFFFEu);
  EXPECT_EQ(ha::MaskFromPrefix(32), 0xFFFFFFFFu);
  EXPECT_EQ(ha::MaskFromPrefix(40), 0xFFFFFFFFu);
  EXPECT_EQ(ha::MaskFromPrefix(-3), 0u);
  EXPECT_EQ(ha::FormatDotted(0xC0A87B64), "192.168.123.100");
  EXPECT_EQ(ha::FormatDotted(0), "0.0.0.0");
}

TEST(ParseDotted, AtoiPerPart) {
  struct Case {
    const char* text;
    std::uint32_t value;
    ha::Bytes4 bytes;
  };
  const Case cases[] = {
      {"192.168.123.113", 0xC0A87B71, {192, 168, 123, 113}},
      {"", 0, {0, 0, 0, 0}},
      {"10.0.0.5", 0x0A000005, {10, 0, 0, 5}},
      {" 10. +1.\t2.3", 0x0A010203, {10, 1, 2, 3}},  // leading blanks and a sign
      {"10.1x.2y.3z", 0x0A010203, {10, 1, 2, 3}},    // the first other character ends a part
      {"a.b.c.d", 0, {0, 0, 0, 0}},                  // no digits give 0
      {"10.1", 0x0A010000, {10, 1, 0, 0}},           // missing parts are 0
      {"1.2.3.4.5", 0x01020304, {1, 2, 3, 4}},       // the last part stops at its own dot
      {"1.2.3.260", 0x01020304, {1, 2, 3, 4}},       // 260 spills into the third byte by OR
      {"0.0.0.-1", 0xFFFFFFFF, {0, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ha::ParseDottedValue(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ha::ParseDottedBytes(c.text), c.bytes) << '"' << c.text << '"';
  }
}

TEST(Subnet, ByteByByteUnderTheMask) {
  struct Case {
    const char* address;
    const char* mask;
    std::uint32_t value;
    bool inSubnet;
  };
  const Case cases[] = {
      {"10.0.0.5", "255.255.255.0", 0x0A0000C8, true},   // 10.0.0.200
      {"10.0.0.5", "255.255.255.0", 0x0A000105, false},  // 10.0.1.5
      {"10.0.0.5", "255.255.255.0", 0x0B000005, false},  // first field differs
      {"", "", 0x08080808, true},                        // no adapter: everything
      {"0.0.0.0", "0.0.0.0", 0xC0A80101, true},          // adapter without an address
      {"10.1.2.30", "255.0.255.0", 0x0A630263, true},    // a gap in the mask counts bytewise
      {"10.1.2.30", "255.0.255.0", 0x0A630363, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ha::IsInSubnet(c.address, c.mask, c.value), c.inSubnet)
        << c.address << "/" << c.mask << " vs " << ha::FormatDotted(c.value);
  }
  // 192.168.1.1 and 192.168.200.7 under 255.255.0.0.
  EXPECT_TRUE(ha::SameSubnet("255.255.0.0", 0xC0A80101, 0xC0A8C807));
  EXPECT_FALSE(ha::SameSubnet("255.255.255.0", 0xC0A80101, 0xC0A8C807));
  EXPECT_TRUE(ha::SameSubnet("", 0x01020304, 0xC0A8C807));
}

TEST(ArpRows, FirstRowByAddressAndIdBytesAtTheEnd) {
  const std::uint32_t printer = 0xC0A87B64;
  const std::vector<ha::ArpRow> rows{
      {4, 0x0A000001, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
      {7, printer, {}},  // still being resolved
      {3, printer, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
  };
  // Two rows for the address on different interfaces: the first one's interface.
  EXPECT_EQ(ha::FindArpRow(rows, printer), 7);
  EXPECT_EQ(ha::FindArpRow(rows, 0x0A000001), 4);
  EXPECT_FALSE(ha::FindArpRow(rows, 0x0A000002).has_value());
  EXPECT_FALSE(ha::FindArpRow({}, printer).has_value());

  // The hardware address 00-11-22-33-44-55, seen past the unresolved row.
  EXPECT_TRUE(ha::ArpRowsMatch(rows, printer, {0x22, 0x33, 0x44, 0x55}));
  EXPECT_FALSE(ha::ArpRowsMatch(rows, printer, {0x11, 0x22, 0x33, 0x44}));
  // The first two bytes are never compared.
  EXPECT_TRUE(ha::ArpRowsMatch({{1, printer, {0xAA, 0xBB, 0x22, 0x33, 0x44, 0x55}}}, printer,
                               {0x22, 0x33, 0x44, 0x55}));
  // Right bytes under another address.
  EXPECT_FALSE(ha::ArpRowsMatch(rows, 0x0A000002, {0x22, 0x33, 0x44, 0x55}));
  // A row for the address with other bytes does not stop the scan.
  EXPECT_TRUE(ha::ArpRowsMatch({{1, printer, {0, 0, 9, 9, 9, 9}}, {2, printer, {0, 0, 1, 2, 3, 4}}},
                               printer, {1, 2, 3, 4}));
  // Shorter than six bytes: never a match, and never read past its end.
  EXPECT_FALSE(ha::ArpRowsMatch({{1, printer, {0x00, 0x11, 0x22, 0x33, 0x44}}}, printer,
                                {0x22, 0x33, 0x44, 0x00}));
  EXPECT_FALSE(ha::ArpRowsMatch({}, printer, {0, 0, 0, 0}));
}

TEST(HostAdapterLogic, TemporaryMarkNeedsTheLabelAndAFiniteLifetime) {
  EXPECT_EQ(ha::TemporaryLabel("eth0", 4711), "eth0:tq4711");
  // Cut so that the label with the owner fits the kernel's 15 characters.
  EXPECT_EQ(ha::TemporaryLabel("enx0123456789ab", 12345), "enx0123:tq12345");
  EXPECT_EQ(ha::TemporaryLabel("enx0123456789ab", 4194304), "enx01:tq4194304");
  EXPECT_TRUE(ha::IsTemporaryMark("eth0:tq4711", true, "eth0"));
  EXPECT_EQ(ha::ReadTemporaryMark("eth0:tq4711", true, "eth0").owner, 4711);
  EXPECT_EQ(ha::ReadTemporaryMark("enx0123:tq12345", true, "enx0123456789ab").owner, 12345);
  // An earlier version's mark: marked, owner unknown.
  EXPECT_TRUE(ha::IsTemporaryMark("eth0:tq", true, "eth0"));
  EXPECT_EQ(ha::ReadTemporaryMark("eth0:tq", true, "eth0").owner, 0);
  EXPECT_FALSE(ha::IsTemporaryMark("eth0:tq4711", false, "eth0"));  // permanent: someone else's
  EXPECT_FALSE(ha::IsTemporaryMark("eth0:tq", false, "eth0"));
  EXPECT_FALSE(ha::IsTemporaryMark("eth0", true, "eth0"));
  EXPECT_FALSE(ha::IsTemporaryMark("eth1:tq", true, "eth0"));
  EXPECT_FALSE(ha::IsTemporaryMark("eth1:tq4711", true, "eth0"));
  EXPECT_FALSE(ha::IsTemporaryMark("eth0:tq04711", true, "eth0"));
  EXPECT_FALSE(ha::IsTemporaryMark("eth0:tq47x1", true, "eth0"));
  EXPECT_FALSE(ha::IsTemporaryMark("et:tq4711", true, "eth0"));
  // A marked address is never the adapter's own.
  const auto own = ha::FirstOwnAddress({{0x0A090001, 24, true}, {0x0A01021E, 24, false}}, {});
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(own->address, 0x0A01021Eu);
}

TEST(HostAdapterLogic, AnOwnerRunsOnlyWhenItStartedBeforeTheAddress) {
  // Hundredths since boot: the address was added at 5000.
  EXPECT_FALSE(ha::OwnerMayBeRunning(std::nullopt, 0, 5000));  // no process holds the pid
  EXPECT_TRUE(ha::OwnerMayBeRunning(4000, 0, 5000));
  // The address clock lags the start-time clock by tenths of a second.
  EXPECT_TRUE(ha::OwnerMayBeRunning(5040, 0, 5000));
  EXPECT_TRUE(ha::OwnerMayBeRunning(5300, 0, 5000));
  EXPECT_FALSE(ha::OwnerMayBeRunning(5301, 0, 5000));  // the pid taken again later
  EXPECT_FALSE(ha::OwnerMayBeRunning(90000, 0, 5000));
  // Start times count a suspend, address times do not: the owner that started at 4000 of the
  // address clock shows 4000 + 3000 after 30 s suspended.
  EXPECT_TRUE(ha::OwnerMayBeRunning(7000, 3000, 5000));
}

TEST(HostAdapterLogic, BroadcastUnderAPrefix) {
  const struct {
    std::uint32_t address;
    int prefix;
    bool broadcast;
  } cases[] = {
      {0xC0A805FF, 24, true},  {0xC0A805FE, 24, false}, {0xC0A805FF, 16, false},
      {0xC0A8FFFF, 16, true},  {0x0A000003, 30, true},  {0x0A000003, 31, false},
      {0x0A000001, 32, false}, {0xFFFFFFFF, 0, true},   {0xC0A80600, 24, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ha::IsBroadcastUnder(c.address, c.prefix), c.broadcast)
        << ha::FormatDotted(c.address) << "/" << c.prefix;
  }
}

TEST(HostAdapterLogic, TemporaryLifetimeSetting) {
  const struct {
    const char* text;
    unsigned seconds;
  } cases[] = {
      {nullptr, 60},  {"", 60},    {"10", 10},
      {"3600", 3600}, {"9", 60},   {"3601", 60},
      {"-5", 60},     {"12s", 60}, {"99999999999999999999", 60},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ha::TemporaryLifetimeFrom(c.text), c.seconds) << (c.text ? c.text : "(unset)");
  }
}

}  // namespace
