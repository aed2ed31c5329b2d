// The computer's adapter and neighbour rows as the kernel may list them: the adapter chosen, the
// own address picked and the ARP rows matched exactly as a plain reading of the rules says,
// whatever the rows hold (hardware addresses of any length included).
#include <algorithm>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tillora/hostnet/HostAdapterLogic.h"

using namespace tillora;

using namespace hostadapter;

// Each block builds rows from the input, works out the answer with a plain loop or standard
// algorithm, and compares it with the library's. The order of the reads decides what a saved input
// means, so moving one changes every later value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Reader in(data, size);
  // Addresses from a small set, so that rows share them often.
  auto address = [&] { return 0xC0A87B00u | (in.Byte() & 7u); };

  std::vector<ArpRow> rows(in.Count(12));
  for (auto& r : rows) {
    r.ifindex = static_cast<int>(in.Byte());
    r.address = address();
    auto hw = in.Take(in.Count(10));
    r.hwaddr.assign(hw.begin(), hw.end());
  }
  const std::uint32_t wanted = address();
  Bytes4 id{};
  for (auto& b : id) b = in.Byte();

  const auto found = FindArpRow(rows, wanted);
  // With several rows for one address, the first in list order must win.
  const auto first =
      std::find_if(rows.begin(), rows.end(), [&](const ArpRow& r) { return r.address == wanted; });
  FUZZ_CHECK(found.has_value() == (first != rows.end()));
  if (found) FUZZ_CHECK(*found == first->ifindex);

  bool match = false;
  for (const auto& r : rows) {
    // The size test keeps the indexes up to 5 below in range. Bytes 0 and 1 are not compared, and
    // any row for the address may match, not just the first.
    if (r.address != wanted || r.hwaddr.size() < 6) continue;
    match = match || (r.hwaddr[2] == id[0] && r.hwaddr[3] == id[1] && r.hwaddr[4] == id[2] &&
                      r.hwaddr[5] == id[3]);
  }
  FUZZ_CHECK(ArpRowsMatch(rows, wanted, id) == match);
  if (match) FUZZ_CHECK(found.has_value());

  std::vector<LinkRow> links(in.Count(8));
  for (auto& l : links) {
    // Gives -8 to 247, so zero, negative and repeated indexes occur.
    l.index = static_cast<int>(in.Byte()) - 8;
    const std::uint8_t f = in.Byte();
    // For example, f = 0x01 is a usable wired link, 0x09 the same link down, and 0x30 has link
    // type 3.
    l.linkType = f & 1 ? kLinkTypeEthernet : f >> 4;
    l.loopback = f & 2;
    l.wireless = f & 4;
    l.up = !(f & 8);
  }
  const auto chosen = ChooseAdapter(links);
  auto usable = [](const LinkRow& l) {
    return l.linkType == kLinkTypeEthernet && !l.loopback && !l.wireless && l.up;
  };
  const bool any = std::any_of(links.begin(), links.end(), usable);
  FUZZ_CHECK(chosen.has_value() == any);
  if (chosen) {
    FUZZ_CHECK(usable(*chosen));
    // The lowest index must win among usable links; equal indexes leave the choice open.
    for (const auto& l : links)
      if (usable(l)) FUZZ_CHECK(chosen->index <= l.index);
  }

  std::vector<AddressRow> addresses(in.Count(6));
  // Prefix lengths run from -64 to 191, well outside the 0 to 32 of IPv4.
  for (auto& a : addresses)
    a.address = address(), a.prefixLength = static_cast<int>(in.Byte()) - 64;
  std::vector<std::uint32_t> ignored(in.Count(4));
  for (auto& a : ignored) a = address();
  // The first address in list order that is not ignored is expected, or none when all are ignored.
  const auto own = FirstOwnAddress(addresses, ignored);
  const auto firstOwn = std::find_if(addresses.begin(), addresses.end(), [&](const AddressRow& a) {
    return std::find(ignored.begin(), ignored.end(), a.address) == ignored.end();
  });
  FUZZ_CHECK(own.has_value() == (firstOwn != addresses.end()));
  if (own) FUZZ_CHECK(own->address == firstOwn->address);
  if (chosen) {
    const Snapshot snap = MakeSnapshot(*chosen, own);
    // Without an own address, both texts must read back as 0.
    FUZZ_CHECK(ParseDottedValue(snap.address) == (own ? own->address : 0u));
    FUZZ_CHECK(ParseDottedValue(snap.mask) == (own ? MaskFromPrefix(own->prefixLength) : 0u));
  }
  return 0;
}
