#include "tillora/hostnet/HostAdapter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/capability.h"
#include "platform/fs.h"
#include "platform/net_helper_client.h"
#include "platform/netlink.h"
#include "platform/process_start.h"
#include "tillora/hostnet/HostAdapterGiveBack.h"

namespace tillora {

namespace {

using hostadapter::ArpRow;

std::uint32_t ValueOf(const platform::Ipv4Bytes& b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         std::uint32_t{b[3]};
}

platform::Ipv4Bytes BytesOf(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// Addresses an interface cannot sensibly carry: the unspecified one, loopback, multicast,
// the reserved block and the limited broadcast.
bool IsUsableHostAddress(std::uint32_t value) {
  const std::uint32_t first = value >> 24;
  return value != 0 && first != 127 && first < 224;
}

std::string Cidr(std::uint32_t address, int prefixLength) {
  return hostadapter::FormatDotted(address) + "/" + std::to_string(prefixLength);
}

}  // namespace

CHostAdapter::CHostAdapter() : CHostAdapter("/sys/class/net") {}

CHostAdapter::CHostAdapter(const std::string& sysClassNet)
    : m_nl(std::make_unique<platform::Netlink>(sysClassNet)),
      m_helper(std::make_unique<platform::NetHelperClient>(NetHelperPath())) {
  if (!m_nl->ok()) {
    m_lastError = m_nl->openError();
    m_nl.reset();
  }
  Refresh();
  m_ownAtStart = m_address;
  RemoveLeftovers();
  m_lastRefusal = hostadapter::Refusal::None;  // what a procedure shows is its own changes
}

unsigned CHostAdapter::TemporaryLifetimeSeconds() {
  return hostadapter::TemporaryLifetimeFrom(std::getenv(kTemporaryLifetimeVariable));
}

bool CHostAdapter::IsSubnetBroadcast(std::uint32_t address) const {
  return hostadapter::IsBroadcastUnder(address, TemporaryPrefix());
}

bool CHostAdapter::MayChangeNetwork() const {
  if (platform::HasNetAdmin()) return true;
  // A helper the kernel refused once holds no right, whatever its file says.
  return !m_helperRefused && m_helper->usable();
}

bool CHostAdapter::UseHelper() const {
  return !platform::HasNetAdmin() && m_helper->usable();
}

std::string CHostAdapter::NetHelperPath() {
  // Only in a process that gained no rights when it started: the file named then runs as this
  // user and gets no more than the file's own capability, which the user could use directly.
  if (const char* set = secure_getenv(kNetHelperVariable)) return set;
  // The helper of this program's own tree: installed, PREFIX/libexec/tillora beside PREFIX/bin;
  // built, the build tree's own copy in the same place relative to the program.
  return platform::BesideOwnExecutable(TILLORA_NET_HELPER_FROM_PROGRAM).value_or("");
}

platform::Netlink::AddResult CHostAdapter::AddTemporary(std::uint32_t address, int prefixLength,
                                                        std::string* error) {
  if (!UseHelper()) {
    // Marked as ours and with a lifetime: the kernel removes it even if this program is killed,
    // and the next run recognises it without ever taking an address someone else configured.
    platform::NetAddressOptions options;
    options.label = hostadapter::TemporaryLabel(m_adapterName, static_cast<long>(getpid()));
    options.lifetimeSeconds = TemporaryLifetimeSeconds();
    return m_nl->AddIpv4Address(m_ifindex, BytesOf(address), prefixLength, options, error);
  }
  // The helper sets the same mark. An address the adapter already carries is its own.
  std::vector<platform::NetAddressInfo> present;
  if (m_nl->ListIpv4Addresses(m_ifindex, &present, nullptr)) {
    for (const auto& a : present) {
      if (ValueOf(a.address) == address) return platform::Netlink::AddResult::AlreadyPresent;
    }
  }
  return RunHelper({"add", m_adapterName, Cidr(address, prefixLength),
                    std::to_string(TemporaryLifetimeSeconds())},
                   error)
             ? platform::Netlink::AddResult::Added
             : platform::Netlink::AddResult::Failed;
}

bool CHostAdapter::RunHelper(const std::vector<std::string>& args, std::string* error) const {
  bool refused = false;
  if (m_helper->Run(args, error, &refused)) return true;
  // The kernel refused the helper itself the right: it no longer counts as holding it.
  if (refused) m_helperRefused = true;
  if (error) m_lastRefusal = hostadapter::ReadRefusal(*error, error);
  return false;
}

int CHostAdapter::TemporaryPrefix() const {
  return m_prefixLength > 0 ? m_prefixLength : hostadapter::kFallbackPrefixLength;
}

bool CHostAdapter::DeleteTemporary(std::int32_t ifindex, const std::string& ifname,
                                   std::uint32_t address, int prefixLength,
                                   const std::string& label, std::string* error) const {
  if (!UseHelper()) {
    return m_nl->DeleteIpv4Address(ifindex, BytesOf(address), prefixLength, label, error);
  }
  return RunHelper({"remove", ifname, Cidr(address, prefixLength)}, error);
}

void CHostAdapter::RemoveLeftovers() {
  if (!m_nl || m_adapterName.empty()) return;
  std::vector<platform::NetAddressInfo> present;
  if (!m_nl->ListIpv4Addresses(m_ifindex, &present, nullptr)) return;
  const std::uint64_t suspended = platform::SuspendedHundredths();
  for (const auto& a : present) {
    const auto mark = hostadapter::ReadTemporaryMark(a.label, a.finiteLifetime, m_adapterName);
    if (!mark.marked) continue;
    // Another window or a command line in the middle of a procedure: its address, not a leftover.
    if (mark.owner != 0 &&
        hostadapter::OwnerMayBeRunning(platform::ProcessStartHundredths(mark.owner), suspended,
                                       a.createdHundredths)) {
      continue;
    }
    if (std::any_of(m_added.begin(), m_added.end(), [&](const AddedAddress& t) {
          return t.address == ValueOf(a.address) && t.ifindex == m_ifindex;
        })) {
      continue;  // held by this object: given back by it
    }
    std::lock_guard<std::mutex> lock(giveback::Lock());
    std::string error;
    if (!DeleteTemporary(m_ifindex, m_adapterName, ValueOf(a.address), a.prefixLength, a.label,
                         &error)) {
      m_lastError = "removing the temporary address " +
                    hostadapter::FormatDotted(ValueOf(a.address)) + " of an earlier run: " + error;
    }
  }
}

CHostAdapter::~CHostAdapter() {
  // No path may leave the computer with an address it did not have before.
  RemoveTemporaryAddresses();
}

bool CHostAdapter::Refresh() {
  if (!m_nl) return true;
  std::vector<platform::NetLinkInfo> links;
  if (!m_nl->ListLinks(&links, &m_lastError)) return true;
  std::vector<hostadapter::LinkRow> rows;
  for (const auto& link : links) {
    rows.push_back({link.index, link.name, link.arpType, link.loopback, link.wireless, link.up,
                    link.kind, link.hasDevice});
  }
  const auto chosen = hostadapter::ChooseAdapter(rows);
  if (!chosen) return true;

  std::vector<platform::NetAddressInfo> addresses;
  if (!m_nl->ListIpv4Addresses(chosen->index, &addresses, &m_lastError)) return true;
  std::vector<hostadapter::AddressRow> addressRows;
  for (const auto& a : addresses) {
    addressRows.push_back({ValueOf(a.address), a.prefixLength,
                           hostadapter::IsTemporaryMark(a.label, a.finiteLifetime, chosen->name)});
  }

  const auto snap = hostadapter::MakeSnapshot(
      *chosen, hostadapter::FirstOwnAddress(addressRows, temporaryAddresses()));
  m_ifindex = snap.ifindex;
  m_adapterName = snap.name;
  m_address = snap.address;
  m_mask = snap.mask;
  m_prefixLength = snap.prefixLength;
  m_lastError.clear();
  return true;
}

bool CHostAdapter::GetAddress(std::uint32_t& address) {
  Refresh();
  address = hostadapter::ParseDottedValue(m_address);
  return true;
}

bool CHostAdapter::GetAddressBytes(std::array<std::uint8_t, 4>& bytes) {
  Refresh();
  bytes = hostadapter::ParseDottedBytes(m_address);
  return true;
}

bool CHostAdapter::IsInSubnet(std::uint32_t address) {
  Refresh();
  return hostadapter::IsInSubnet(m_address, m_mask, address);
}

bool CHostAdapter::SameSubnet(std::uint32_t x, std::uint32_t y) const {
  return hostadapter::SameSubnet(m_mask, x, y);
}

bool CHostAdapter::SetAddressText(const std::string& dotted) {
  in_addr parsed{};
  // inet_aton reads the same forms as inet_addr but can tell 255.255.255.255 from a bad text.
  if (inet_aton(dotted.c_str(), &parsed) == 0) {
    m_lastError = "\"" + dotted + "\" is not an IPv4 address";
    return false;
  }
  return GiveAddress(ntohl(parsed.s_addr));
}

bool CHostAdapter::SetAddressValue(std::uint32_t address) {
  return GiveAddress(address);
}

std::vector<std::uint32_t> CHostAdapter::temporaryAddresses() const {
  std::vector<std::uint32_t> values;
  for (const auto& t : m_added) values.push_back(t.address);
  return values;
}

bool CHostAdapter::GiveAddress(std::uint32_t address) {
  if (!m_nl) return false;  // m_lastError says why the socket is missing
  // Giving the computer its own address back means removing what was added, on the interface it
  // was added to; without a usable adapter (down, or without IPv4) nothing was added, and there is
  // nothing to give back.
  const bool ownAddress = address == hostadapter::ParseDottedValue(m_address) ||
                          address == hostadapter::ParseDottedValue(m_ownAtStart);
  if (ownAddress) return RemoveTemporaryAddresses();
  if (m_adapterName.empty()) {
    m_lastError = "the computer has no Ethernet adapter";
    return false;
  }
  if (!IsUsableHostAddress(address)) {
    m_lastError = hostadapter::FormatDotted(address) + " cannot be an interface address";
    return false;
  }
  for (const auto& t : m_added) {
    if (t.address == address && t.ifindex == m_ifindex) return true;  // already given
  }
  m_lastRefusal = hostadapter::Refusal::None;
  if (!RemoveTemporaryAddresses()) return false;
  // One temporary address at a time on the adapter: what an ended run left goes first.
  RemoveLeftovers();
  m_lastRefusal = hostadapter::Refusal::None;

  const int prefix = TemporaryPrefix();
  if (IsSubnetBroadcast(address)) {
    m_lastError = hostadapter::FormatDotted(address) + " is the broadcast address of its /" +
                  std::to_string(prefix) + " subnet: no connection can be made from it";
    return false;
  }
  std::lock_guard<std::mutex> lock(giveback::Lock());
  if (!giveback::Accepting()) {
    m_lastError = giveback::WhyNotAccepting();
    return false;
  }
  const bool viaHelper = UseHelper();
  switch (AddTemporary(address, prefix, &m_lastError)) {
    case platform::Netlink::AddResult::Added:
      m_added.push_back({address, prefix, m_ifindex, m_adapterName});
      giveback::Record({m_ifindex, BytesOf(address), prefix, m_adapterName,
                        viaHelper ? m_helper->path() : std::string()});
      m_lastError.clear();
      return true;
    case platform::Netlink::AddResult::AlreadyPresent:
      // The adapter carries it as one of its own: it answers there, and it is not ours to remove.
      m_lastError.clear();
      return true;
    case platform::Netlink::AddResult::Failed:
      break;
  }
  return false;
}

bool CHostAdapter::RemoveTemporaryAddresses() {
  if (!m_nl) return m_added.empty();
  m_lastRefusal = hostadapter::Refusal::None;
  bool allRemoved = true;
  std::lock_guard<std::mutex> lock(giveback::Lock());
  for (auto it = m_added.begin(); it != m_added.end();) {
    std::string error;
    bool removed = DeleteTemporary(it->ifindex, it->ifname, it->address, it->prefixLength,
                                   hostadapter::TemporaryLabel(it->ifname, getpid()), &error);
    if (!removed) {
      // Gone already (the link itself may have gone): nothing is left to remove.
      std::vector<platform::NetAddressInfo> present;
      if (m_nl->ListIpv4Addresses(it->ifindex, &present, nullptr)) {
        removed = std::none_of(present.begin(), present.end(), [&](const auto& a) {
          return ValueOf(a.address) == it->address && a.prefixLength == it->prefixLength;
        });
      }
    }
    if (removed) {
      giveback::Forget({it->ifindex, BytesOf(it->address), it->prefixLength, it->ifname, {}});
      it = m_added.erase(it);
    } else {
      m_lastError =
          "removing the temporary address " + hostadapter::FormatDotted(it->address) + ": " + error;
      allRemoved = false;
      ++it;
    }
  }
  return allRemoved;
}

bool CHostAdapter::ReadArpTable(std::vector<ArpRow>* rows) const {
  rows->clear();
  if (!m_nl) return false;
  std::vector<platform::NetNeighbourInfo> neighbours;
  if (!m_nl->ListIpv4Neighbours(&neighbours, &m_lastError)) return false;
  for (auto& n : neighbours) {
    rows->push_back({n.ifindex, ValueOf(n.address), std::move(n.lladdr)});
  }
  return true;
}

bool CHostAdapter::FindArpEntry(std::uint32_t address, std::int32_t& ifindex) const {
  std::vector<ArpRow> rows;
  if (!ReadArpTable(&rows)) return false;
  const auto found = hostadapter::FindArpRow(rows, address);
  if (!found) return false;
  ifindex = *found;
  return true;
}

bool CHostAdapter::FlushInterfaceArp(std::int32_t ifindex) const {
  m_lastRefusal = hostadapter::Refusal::None;
  if (!m_nl) return false;
  if (!UseHelper()) return m_nl->FlushIpv4Neighbours(ifindex, &m_lastError);
  // The helper works on interfaces by name.
  std::vector<platform::NetLinkInfo> links;
  if (!m_nl->ListLinks(&links, &m_lastError)) return false;
  for (const auto& l : links) {
    if (l.index == ifindex) return RunHelper({"flush-arp", l.name}, &m_lastError);
  }
  m_lastError = "no interface has index " + std::to_string(ifindex);
  return false;
}

bool CHostAdapter::FlushArpFor(std::uint32_t address) const {
  std::int32_t ifindex = 0;
  return FindArpEntry(address, ifindex) && FlushInterfaceArp(ifindex);
}

bool CHostAdapter::FlushOwnArp() {
  std::uint32_t own = 0;
  GetAddress(own);
  return FlushArpFor(own);
}

bool CHostAdapter::ArpEntryMatches(std::uint32_t address,
                                   const std::array<std::uint8_t, 4>& id) const {
  std::vector<ArpRow> rows;
  return ReadArpTable(&rows) && hostadapter::ArpRowsMatch(rows, address, id);
}

}  // namespace tillora
