#include "platform/netlink.h"

#include <linux/neighbour.h>
#include <net/if.h>
#include <netlink/addr.h>
#include <netlink/cache.h>
#include <netlink/errno.h>
#include <netlink/netlink.h>
#include <netlink/route/addr.h>
#include <netlink/route/link.h>
#include <netlink/route/neighbour.h>
#include <sys/socket.h>

#include <cstring>
#include <utility>

#include "platform/net_sysfs.h"

namespace platform {
namespace {

struct CacheDeleter {
  void operator()(nl_cache* cache) const { nl_cache_free(cache); }
};
using CachePtr = std::unique_ptr<nl_cache, CacheDeleter>;

struct AddrDeleter {
  void operator()(rtnl_addr* addr) const { rtnl_addr_put(addr); }
};
using RtAddrPtr = std::unique_ptr<rtnl_addr, AddrDeleter>;

struct NlAddrDeleter {
  void operator()(nl_addr* addr) const { nl_addr_put(addr); }
};
using NlAddrPtr = std::unique_ptr<nl_addr, NlAddrDeleter>;

// libnl codes are negative NLE_* values; nl_geterror gives their words.
bool Fail(std::string* error, const char* what, int code) {
  if (error) *error = std::string(what) + ": " + nl_geterror(code);
  return false;
}

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool CopyIpv4(const nl_addr* addr, Ipv4Bytes* out) {
  if (!addr || nl_addr_get_family(addr) != AF_INET || nl_addr_get_len(addr) != out->size()) {
    return false;
  }
  std::memcpy(out->data(), nl_addr_get_binary_addr(addr), out->size());
  return true;
}

// An rtnl_addr naming one IPv4 address of one link, as RTM_NEWADDR / RTM_DELADDR want it.
RtAddrPtr MakeAddress(int ifindex, const Ipv4Bytes& address, int prefixLength, std::string* error) {
  if (prefixLength < 0 || prefixLength > 32) {
    Fail(error, "prefix length " + std::to_string(prefixLength) + " is not 0 to 32");
    return nullptr;
  }
  RtAddrPtr addr(rtnl_addr_alloc());
  NlAddrPtr local(nl_addr_build(AF_INET, address.data(), address.size()));
  if (!addr || !local) {
    Fail(error, "out of memory");
    return nullptr;
  }
  rtnl_addr_set_ifindex(addr.get(), ifindex);
  rtnl_addr_set_family(addr.get(), AF_INET);
  int rc = rtnl_addr_set_local(addr.get(), local.get());
  if (rc < 0) {
    Fail(error, "setting the address", rc);
    return nullptr;
  }
  // Set after the local address: setting that one copies its own (full-length) prefix.
  rtnl_addr_set_prefixlen(addr.get(), prefixLength);
  return addr;
}

}  // namespace

void Netlink::SockDeleter::operator()(nl_sock* sock) const {
  nl_socket_free(sock);  // closes the socket as well
}

Netlink::Netlink(std::string sysClassNet) : sysClassNet_(std::move(sysClassNet)) {
  std::unique_ptr<nl_sock, SockDeleter> sock(nl_socket_alloc());
  if (!sock) {
    openError_ = "out of memory";
    return;
  }
  int rc = nl_connect(sock.get(), NETLINK_ROUTE);
  if (rc < 0) {
    Fail(&openError_, "opening the rtnetlink socket", rc);
    return;
  }
  sock_ = std::move(sock);
}

Netlink::~Netlink() = default;

bool Netlink::ListLinks(std::vector<NetLinkInfo>* links, std::string* error) const {
  links->clear();
  if (!ok()) return Fail(error, openError_);
  nl_cache* raw = nullptr;
  int rc = rtnl_link_alloc_cache(sock_.get(), AF_UNSPEC, &raw);
  CachePtr cache(raw);
  if (rc < 0) return Fail(error, "reading the links", rc);
  for (nl_object* obj = nl_cache_get_first(cache.get()); obj; obj = nl_cache_get_next(obj)) {
    auto* link = reinterpret_cast<rtnl_link*>(obj);
    NetLinkInfo info;
    info.index = rtnl_link_get_ifindex(link);
    const char* name = rtnl_link_get_name(link);
    info.name = name ? name : "";
    info.arpType = rtnl_link_get_arptype(link);
    info.loopback = (rtnl_link_get_flags(link) & IFF_LOOPBACK) != 0;
    info.wireless = NetLinkIsWireless(sysClassNet_, info.name);
    info.up = (rtnl_link_get_flags(link) & IFF_UP) != 0;
    if (const char* kind = rtnl_link_get_type(link)) info.kind = kind;
    info.hasDevice = NetLinkHasDevice(sysClassNet_, info.name);
    links->push_back(std::move(info));
  }
  return true;
}

bool Netlink::ListIpv4Addresses(int ifindex, std::vector<NetAddressInfo>* addresses,
                                std::string* error) const {
  addresses->clear();
  if (!ok()) return Fail(error, openError_);
  nl_cache* raw = nullptr;
  int rc = rtnl_addr_alloc_cache(sock_.get(), &raw);
  CachePtr cache(raw);
  if (rc < 0) return Fail(error, "reading the addresses", rc);
  for (nl_object* obj = nl_cache_get_first(cache.get()); obj; obj = nl_cache_get_next(obj)) {
    auto* addr = reinterpret_cast<rtnl_addr*>(obj);
    if (rtnl_addr_get_family(addr) != AF_INET || rtnl_addr_get_ifindex(addr) != ifindex) continue;
    NetAddressInfo info;
    info.ifindex = ifindex;
    if (!CopyIpv4(rtnl_addr_get_local(addr), &info.address)) continue;
    info.prefixLength = rtnl_addr_get_prefixlen(addr);
    if (const char* label = rtnl_addr_get_label(addr)) info.label = label;
    // 0xFFFFFFFF is the kernel's "forever".
    info.finiteLifetime = rtnl_addr_get_valid_lifetime(addr) != 0xFFFFFFFFu;
    info.createdHundredths = rtnl_addr_get_create_time(addr);
    addresses->push_back(info);
  }
  return true;
}

Netlink::AddResult Netlink::AddIpv4Address(int ifindex, const Ipv4Bytes& address, int prefixLength,
                                           std::string* error) const {
  return AddIpv4Address(ifindex, address, prefixLength, NetAddressOptions{}, error);
}

Netlink::AddResult Netlink::AddIpv4Address(int ifindex, const Ipv4Bytes& address, int prefixLength,
                                           const NetAddressOptions& options,
                                           std::string* error) const {
  if (!ok()) {
    Fail(error, openError_);
    return AddResult::Failed;
  }
  RtAddrPtr addr = MakeAddress(ifindex, address, prefixLength, error);
  if (!addr) return AddResult::Failed;
  if (!options.label.empty()) {
    // The kernel keeps IFNAMSIZ bytes with the terminator.
    if (options.label.size() >= IF_NAMESIZE) {
      Fail(error, "address label \"" + options.label + "\" is longer than 15 characters");
      return AddResult::Failed;
    }
    int rc = rtnl_addr_set_label(addr.get(), options.label.c_str());
    if (rc < 0) {
      Fail(error, "setting the address label", rc);
      return AddResult::Failed;
    }
  }
  if (options.lifetimeSeconds != 0) {
    rtnl_addr_set_valid_lifetime(addr.get(), options.lifetimeSeconds);
    rtnl_addr_set_preferred_lifetime(addr.get(), options.lifetimeSeconds);
  }
  int rc = rtnl_addr_add(sock_.get(), addr.get(), NLM_F_EXCL);
  if (rc == -NLE_EXIST) {
    Fail(error, "adding the address", rc);
    return AddResult::AlreadyPresent;
  }
  if (rc < 0) {
    Fail(error, "adding the address", rc);
    return AddResult::Failed;
  }
  return AddResult::Added;
}

bool Netlink::DeleteIpv4Address(int ifindex, const Ipv4Bytes& address, int prefixLength,
                                std::string* error) const {
  return DeleteIpv4Address(ifindex, address, prefixLength, std::string(), error);
}

bool Netlink::DeleteIpv4Address(int ifindex, const Ipv4Bytes& address, int prefixLength,
                                const std::string& label, std::string* error) const {
  if (!ok()) return Fail(error, openError_);
  RtAddrPtr addr = MakeAddress(ifindex, address, prefixLength, error);
  if (!addr) return false;
  if (!label.empty()) {
    int rc = rtnl_addr_set_label(addr.get(), label.c_str());
    if (rc < 0) return Fail(error, "setting the address label", rc);
  }
  int rc = rtnl_addr_delete(sock_.get(), addr.get(), 0);
  if (rc < 0) return Fail(error, "deleting the address", rc);
  return true;
}

bool Netlink::ListIpv4Neighbours(std::vector<NetNeighbourInfo>* rows, std::string* error) const {
  rows->clear();
  if (!ok()) return Fail(error, openError_);
  nl_cache* raw = nullptr;
  int rc = rtnl_neigh_alloc_cache(sock_.get(), &raw);
  CachePtr cache(raw);
  if (rc < 0) return Fail(error, "reading the neighbour table", rc);
  for (nl_object* obj = nl_cache_get_first(cache.get()); obj; obj = nl_cache_get_next(obj)) {
    auto* neigh = reinterpret_cast<rtnl_neigh*>(obj);
    if (rtnl_neigh_get_family(neigh) != AF_INET) continue;
    NetNeighbourInfo row;
    if (!CopyIpv4(rtnl_neigh_get_dst(neigh), &row.address)) continue;
    row.ifindex = rtnl_neigh_get_ifindex(neigh);
    int state = rtnl_neigh_get_state(neigh);
    row.state = state < 0 ? 0u : static_cast<unsigned>(state);
    if (const nl_addr* ll = rtnl_neigh_get_lladdr(neigh)) {
      const auto* bytes = static_cast<const std::uint8_t*>(nl_addr_get_binary_addr(ll));
      row.lladdr.assign(bytes, bytes + nl_addr_get_len(ll));
    }
    rows->push_back(std::move(row));
  }
  return true;
}

bool Netlink::FlushIpv4Neighbours(int ifindex, std::string* error) const {
  if (!ok()) return Fail(error, openError_);
  // A link that does not exist has no table to flush: say so instead of "nothing to do".
  char name[IF_NAMESIZE] = {};
  {
    nl_cache* raw = nullptr;
    int rc = rtnl_link_alloc_cache(sock_.get(), AF_UNSPEC, &raw);
    CachePtr links(raw);
    if (rc < 0) return Fail(error, "reading the links", rc);
    if (!rtnl_link_i2name(links.get(), ifindex, name, sizeof name)) {
      return Fail(error, "no interface has index " + std::to_string(ifindex));
    }
  }
  nl_cache* raw = nullptr;
  int rc = rtnl_neigh_alloc_cache(sock_.get(), &raw);
  CachePtr cache(raw);
  if (rc < 0) return Fail(error, "reading the neighbour table", rc);
  for (nl_object* obj = nl_cache_get_first(cache.get()); obj; obj = nl_cache_get_next(obj)) {
    auto* neigh = reinterpret_cast<rtnl_neigh*>(obj);
    if (rtnl_neigh_get_family(neigh) != AF_INET || rtnl_neigh_get_ifindex(neigh) != ifindex) {
      continue;
    }
    // Permanent rows are configuration, no-ARP rows belong to the link itself: neither was learned.
    int state = rtnl_neigh_get_state(neigh);
    if (state >= 0 && (state & (NUD_PERMANENT | NUD_NOARP)) != 0) continue;
    rc = rtnl_neigh_delete(sock_.get(), neigh, 0);
    // A row that expired between the dump and the delete is gone all the same.
    if (rc < 0 && rc != -NLE_OBJ_NOTFOUND) return Fail(error, "deleting a neighbour", rc);
  }
  return true;
}

}  // namespace platform
