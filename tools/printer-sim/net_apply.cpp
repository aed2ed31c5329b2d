/*
 * Changes an interface's IPv4 address or the tail of its hardware address by talking to the kernel
 * over route netlink, and tells whether the process sits in a network namespace apart from the
 * machine's. Each change opens its own socket, looks the interface up by name, edits it and
 * returns the old and new values as text. On failure the functions fill *why and return nothing.
 * The change functions do not check the namespace themselves, so InOwnNetns has to be asked before
 * them.
 */
#include "tools/printer-sim/net_apply.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netlink/netlink.h>
#include <netlink/route/addr.h>
#include <netlink/route/link.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace printersim {

namespace {

// These deleters let unique_ptr own libnl's C objects, so every early return below releases what
// it holds. Freeing the socket also closes its connection.
struct SockFree {
  void operator()(nl_sock* s) const { nl_socket_free(s); }
};
struct CacheFree {
  void operator()(nl_cache* c) const { nl_cache_free(c); }
};
// Links and addresses are reference counted: put drops one reference, and the object goes when the
// last one is dropped.
struct LinkPut {
  void operator()(rtnl_link* l) const { rtnl_link_put(l); }
};
struct AddrPut {
  void operator()(rtnl_addr* a) const { rtnl_addr_put(a); }
};
struct NlAddrPut {
  void operator()(nl_addr* a) const { nl_addr_put(a); }
};
using Sock = std::unique_ptr<nl_sock, SockFree>;
using Cache = std::unique_ptr<nl_cache, CacheFree>;
using Link = std::unique_ptr<rtnl_link, LinkPut>;
using Addr = std::unique_ptr<rtnl_addr, AddrPut>;
using NlAddr = std::unique_ptr<nl_addr, NlAddrPut>;

// Gives a connected socket, or null with *why set, so callers can return at once without adding a
// message.
Sock Connect(std::string* why) {
  Sock sk(nl_socket_alloc());
  if (!sk) {
    *why = "netlink: out of memory";
    return nullptr;
  }
  if (int err = nl_connect(sk.get(), NETLINK_ROUTE); err < 0) {
    *why = std::string("netlink: ") + nl_geterror(err);
    return nullptr;
  }
  return sk;
}

Link GetLink(nl_sock* sk, const std::string& ifname, std::string* why) {
  rtnl_link* raw = nullptr;
  // With index 0 the kernel looks the link up by name. The link returned carries a reference,
  // which the Link wrapper takes over.
  if (int err = rtnl_link_get_kernel(sk, 0, ifname.c_str(), &raw); err < 0) {
    *why = ifname + ": " + nl_geterror(err);
    return nullptr;
  }
  return Link(raw);
}

// The argument must hold a four-byte address; the caller makes sure of that by filtering on
// AF_INET. The bytes are in network order, and the result is in host order so that it compares
// with prefer.
std::uint32_t Ipv4Of(nl_addr* a) {
  std::uint32_t be = 0;
  std::memcpy(&be, nl_addr_get_binary_addr(a), sizeof be);
  return ntohl(be);
}

std::string Ipv4Prefix(std::uint32_t v, unsigned prefix) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%u.%u.%u.%u/%u", v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF,
                v & 0xFF, prefix);
  return buf;
}

std::string MacText(const std::uint8_t* m) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4],
                m[5]);
  return buf;
}

}  // namespace

// A namespace is identified by the device and inode of its /proc file. Two processes share one
// exactly when both numbers match. Being unable to read or compare them counts as no, so the
// answer is true only when a difference was seen.
bool InOwnNetns(std::string* why) {
  struct stat self {
  }, other{};
  if (stat("/proc/self/ns/net", &self) != 0) {
    *why = std::string("cannot read this process's network namespace: ") + std::strerror(errno);
    return false;
  }
  // Process 1 stands for the machine. Where it is hidden (some containers and sandboxes), the
  // process that started us does: a printer namespace is entered on the way to this program.
  std::string reference = "/proc/1/ns/net";
  if (stat(reference.c_str(), &other) != 0) {
    reference = "/proc/" + std::to_string(getppid()) + "/ns/net";
    if (stat(reference.c_str(), &other) != 0) {
      *why = std::string("cannot compare network namespaces: ") + std::strerror(errno);
      return false;
    }
  }
  if (self.st_dev == other.st_dev && self.st_ino == other.st_ino) {
    *why = "refusing to change addresses outside a network namespace of its own (same as " +
           reference + ")";
    return false;
  }
  return true;
}

// Works on the first AF_INET address of the interface unless a later one equals prefer. The text
// of the change is built before anything is touched, because the error messages use it too.
std::optional<AddressChange> ReplaceIpv4Address(const std::string& ifname, std::uint32_t prefer,
                                                std::uint32_t new_addr, std::string* why) {
  Sock sk = Connect(why);
  if (!sk) return std::nullopt;
  Link link = GetLink(sk.get(), ifname, why);
  if (!link) return std::nullopt;
  int ifindex = rtnl_link_get_ifindex(link.get());

  nl_cache* raw_cache = nullptr;
  if (int err = rtnl_addr_alloc_cache(sk.get(), &raw_cache); err < 0) {
    *why = std::string("address list: ") + nl_geterror(err);
    return std::nullopt;
  }
  Cache cache(raw_cache);
  rtnl_addr* chosen = nullptr;
  // The cache lists the addresses of all interfaces and families, so both have to be filtered
  // here.
  for (nl_object* o = nl_cache_get_first(cache.get()); o; o = nl_cache_get_next(o)) {
    auto* a = reinterpret_cast<rtnl_addr*>(o);
    if (rtnl_addr_get_ifindex(a) != ifindex || rtnl_addr_get_family(a) != AF_INET) continue;
    // The first match is only a fallback and the search goes on. With addresses A, B, C and prefer
    // equal to B, chosen is A, then B, and the loop stops.
    if (!chosen) chosen = a;
    if (Ipv4Of(rtnl_addr_get_local(a)) == prefer) {
      chosen = a;
      break;
    }
  }
  if (!chosen) {
    *why = ifname + " has no IPv4 address to replace";
    return std::nullopt;
  }
  unsigned prefix = static_cast<unsigned>(rtnl_addr_get_prefixlen(chosen));
  AddressChange change{Ipv4Prefix(Ipv4Of(rtnl_addr_get_local(chosen)), prefix),
                       Ipv4Prefix(new_addr, prefix)};

  // The old address goes first: were the new one added first in the same subnet, it would be a
  // secondary address and go away together with the old primary.
  if (int err = rtnl_addr_delete(sk.get(), chosen, 0); err < 0) {
    *why = "removing " + change.old_address + ": " + nl_geterror(err);
    return std::nullopt;
  }
  // Netlink wants network byte order, while new_addr comes in host order like the values from
  // Ipv4Of.
  std::uint32_t be = htonl(new_addr);
  NlAddr local(nl_addr_build(AF_INET, &be, sizeof be));
  Addr add(rtnl_addr_alloc());
  if (!local || !add) {
    *why = "netlink: out of memory";
    return std::nullopt;
  }
  nl_addr_set_prefixlen(local.get(), static_cast<int>(prefix));
  rtnl_addr_set_ifindex(add.get(), ifindex);
  rtnl_addr_set_family(add.get(), AF_INET);
  rtnl_addr_set_local(add.get(), local.get());
  rtnl_addr_set_prefixlen(add.get(), static_cast<int>(prefix));
  if (int err = rtnl_addr_add(sk.get(), add.get(), 0); err < 0) {
    *why = "adding " + change.new_address + ": " + nl_geterror(err);
    return std::nullopt;
  }
  return change;
}

std::optional<HardwareChange> SetHardwareTail(const std::string& ifname,
                                              const std::array<std::uint8_t, 4>& tail,
                                              std::string* why) {
  Sock sk = Connect(why);
  if (!sk) return std::nullopt;
  Link link = GetLink(sk.get(), ifname, why);
  if (!link) return std::nullopt;
  // Borrowed from link, not owned: it must not be put, and it is valid only while link is.
  nl_addr* old = rtnl_link_get_addr(link.get());
  if (!old || nl_addr_get_len(old) != 6) {
    *why = ifname + " has no Ethernet address";
    return std::nullopt;
  }
  std::uint8_t mac[6];
  std::memcpy(mac, nl_addr_get_binary_addr(old), 6);
  HardwareChange change{MacText(mac), {}};
  // Bytes 0 and 1 stay: 02:00:aa:bb:cc:dd with tail 01 02 03 04 becomes 02:00:01:02:03:04.
  std::memcpy(mac + 2, tail.data(), 4);
  change.new_mac = MacText(mac);

  NlAddr lladdr(nl_addr_build(AF_LLC, mac, sizeof mac));
  Link request(rtnl_link_alloc());
  if (!lladdr || !request) {
    *why = "netlink: out of memory";
    return std::nullopt;
  }
  // request holds nothing but the new address; link tells the kernel which interface is meant.
  rtnl_link_set_addr(request.get(), lladdr.get());
  int err = rtnl_link_change(sk.get(), link.get(), request.get(), 0);
  if (err == -NLE_BUSY) {
    // A driver that cannot change its address while up: take the link down for the change.
    Link down(rtnl_link_alloc());
    rtnl_link_unset_flags(down.get(), IFF_UP);
    rtnl_link_change(sk.get(), link.get(), down.get(), 0);
    err = rtnl_link_change(sk.get(), link.get(), request.get(), 0);
    // The link is brought up again whether or not the second attempt worked. err keeps that
    // attempt's result, so the check below reports the address change and not the flag changes.
    Link up(rtnl_link_alloc());
    rtnl_link_set_flags(up.get(), IFF_UP);
    rtnl_link_change(sk.get(), link.get(), up.get(), 0);
  }
  if (err < 0) {
    *why = "setting " + change.new_mac + " on " + ifname + ": " + nl_geterror(err);
    return std::nullopt;
  }
  return change;
}

}  // namespace printersim
