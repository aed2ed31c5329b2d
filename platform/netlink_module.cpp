// The netlink module: every call into the netlink library, behind the table of netlink_ops.h.
// Built without exceptions and with nothing of the C++ library that needs its run-time part, so
// that the module needs only the netlink libraries and libc.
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

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/netlink_ops.h"

// Callers see this type only as a forward declaration and pass pointers to it, which keeps the
// library's own types inside the module.
struct tn_sock {
  nl_sock* sock;
};

namespace {

// Freeing a cache drops its hold on the objects in it, so rows read from it, and the strings and
// addresses they return, are good only while the CachePtr lives.
struct CacheDeleter {
  void operator()(nl_cache* cache) const { nl_cache_free(cache); }
};
using CachePtr = std::unique_ptr<nl_cache, CacheDeleter>;

struct AddrDeleter {
  void operator()(rtnl_addr* addr) const { rtnl_addr_put(addr); }
};
using RtAddrPtr = std::unique_ptr<rtnl_addr, AddrDeleter>;

// Drops one reference, not necessarily the address: rtnl_addr_set_local takes its own, so
// MakeAddress can let go of its local pointer on return.
struct NlAddrDeleter {
  void operator()(nl_addr* addr) const { nl_addr_put(addr); }
};
using NlAddrPtr = std::unique_ptr<nl_addr, NlAddrDeleter>;

struct SockDeleter {
  void operator()(nl_sock* sock) const { nl_socket_free(sock); }  // closes the socket as well
};

constexpr tn_status kOk{TN_OK, 0};

// The code stays 0 for steps that fail without an error from the library.
tn_status Status(tn_step step, int code = 0) {
  return tn_status{step, code};
}

// The length is checked besides the family because the copy has a fixed size. out is a reference
// to an array, so sizeof gives 4 and not the size of a pointer. When the result is false, out is
// untouched.
bool CopyIpv4(const nl_addr* addr, std::uint8_t (&out)[4]) {
  if (!addr || nl_addr_get_family(addr) != AF_INET || nl_addr_get_len(addr) != sizeof out) {
    return false;
  }
  std::memcpy(out, nl_addr_get_binary_addr(addr), sizeof out);
  return true;
}

// An rtnl_addr naming one IPv4 address of one link, as RTM_NEWADDR / RTM_DELADDR want it.
tn_status MakeAddress(const tn_address_request& request, RtAddrPtr* out) {
  // Both objects are allocated before either is checked; the owners release whichever one
  // succeeded.
  RtAddrPtr addr(rtnl_addr_alloc());
  NlAddrPtr local(nl_addr_build(AF_INET, request.address, sizeof request.address));
  if (!addr || !local) return Status(TN_OUT_OF_MEMORY);
  rtnl_addr_set_ifindex(addr.get(), request.ifindex);
  rtnl_addr_set_family(addr.get(), AF_INET);
  int rc = rtnl_addr_set_local(addr.get(), local.get());
  if (rc < 0) return Status(TN_SET_ADDRESS, rc);
  // Set after the local address: setting that one copies its own (full-length) prefix.
  rtnl_addr_set_prefixlen(addr.get(), request.prefix_length);
  // In a delete the label narrows the match to an address that carries it.
  if (request.label) {
    rc = rtnl_addr_set_label(addr.get(), request.label);
    if (rc < 0) return Status(TN_SET_LABEL, rc);
  }
  *out = std::move(addr);
  // *out is filled only on this path; after a failure the caller's pointer is still empty.
  return kOk;
}

// nl_geterror ignores the sign, so negative return codes go in as they are. The text belongs to
// the library and must not be freed.
const char* ErrorText(int code) {
  return nl_geterror(code);
}

// On success the caller owns the handle and must give it back through Close; on failure *out stays
// null and everything allocated here is released.
tn_status Open(tn_sock** out) {
  *out = nullptr;
  std::unique_ptr<nl_sock, SockDeleter> sock(nl_socket_alloc());
  // Uses malloc because operator new belongs to the C++ run-time part that the module does
  // without.
  auto* handle = static_cast<tn_sock*>(std::malloc(sizeof(tn_sock)));
  if (!sock || !handle) {
    std::free(handle);
    return Status(TN_OUT_OF_MEMORY);
  }
  int rc = nl_connect(sock.get(), NETLINK_ROUTE);
  if (rc < 0) {
    std::free(handle);
    return Status(TN_CONNECT, rc);
  }
  // Ownership moves only once nothing more can fail; until then the unique_ptr frees the socket on
  // every return.
  handle->sock = sock.release();
  *out = handle;
  return kOk;
}

void Close(tn_sock* sock) {
  if (!sock) return;
  nl_socket_free(sock->sock);
  std::free(sock);
}

// Reads a whole dump into a cache, then calls visit for each link before returning. The name and
// kind pointers lead into that cache, so a visitor must copy what it keeps.
tn_status ListLinks(tn_sock* sock, tn_link_visitor visit, void* context) {
  nl_cache* raw = nullptr;
  int rc = rtnl_link_alloc_cache(sock->sock, AF_UNSPEC, &raw);
  CachePtr cache(raw);
  if (rc < 0) return Status(TN_READ_LINKS, rc);
  for (nl_object* obj = nl_cache_get_first(cache.get()); obj; obj = nl_cache_get_next(obj)) {
    // Every libnl object type starts with the common nl_object header, which is what makes this
    // cast from a cache entry valid.
    auto* link = reinterpret_cast<rtnl_link*>(obj);
    // A missing name becomes "", so visitors may build a string from it unchecked; the kind may
    // still be null.
    const char* name = rtnl_link_get_name(link);
    const tn_link info{rtnl_link_get_ifindex(link), name ? name : "", rtnl_link_get_arptype(link),
                       rtnl_link_get_flags(link), rtnl_link_get_type(link)};
    visit(context, &info);
  }
  return kOk;
}

tn_status ListIpv4Addresses(tn_sock* sock, int ifindex, tn_address_visitor visit, void* context) {
  nl_cache* raw = nullptr;
  int rc = rtnl_addr_alloc_cache(sock->sock, &raw);
  CachePtr cache(raw);
  if (rc < 0) return Status(TN_READ_ADDRESSES, rc);
  for (nl_object* obj = nl_cache_get_first(cache.get()); obj; obj = nl_cache_get_next(obj)) {
    auto* addr = reinterpret_cast<rtnl_addr*>(obj);
    // The dump covers every link and family, so the choice is made here.
    if (rtnl_addr_get_family(addr) != AF_INET || rtnl_addr_get_ifindex(addr) != ifindex) continue;
    tn_address info{};
    info.ifindex = ifindex;
    if (!CopyIpv4(rtnl_addr_get_local(addr), info.address)) continue;
    info.prefix_length = rtnl_addr_get_prefixlen(addr);
    info.label = rtnl_addr_get_label(addr);
    // The library returns 0xFFFFFFFF also when the row carries no lifetime, so such an address
    // reads as permanent.
    info.valid_lifetime = rtnl_addr_get_valid_lifetime(addr);
    info.create_time = rtnl_addr_get_create_time(addr);
    visit(context, &info);
  }
  return kOk;
}

tn_status AddIpv4Address(tn_sock* sock, const tn_address_request* request) {
  RtAddrPtr addr;
  tn_status made = MakeAddress(*request, &addr);
  if (made.step != TN_OK) return made;
  // Zero must not be sent: the kernel refuses a valid lifetime of 0, while leaving it out makes
  // the address permanent. Both lifetimes are equal because the preferred one may not exceed the
  // valid one.
  if (request->lifetime_seconds != 0) {
    rtnl_addr_set_valid_lifetime(addr.get(), request->lifetime_seconds);
    rtnl_addr_set_preferred_lifetime(addr.get(), request->lifetime_seconds);
  }
  // NLM_F_EXCL has the kernel refuse an address that is already there, which then gets a step of
  // its own.
  int rc = rtnl_addr_add(sock->sock, addr.get(), NLM_F_EXCL);
  if (rc == -NLE_EXIST) return Status(TN_ADDRESS_PRESENT, rc);
  if (rc < 0) return Status(TN_ADD_ADDRESS, rc);
  return kOk;
}

// An address that is already gone counts as a failure here, unlike a vanished row in
// FlushIpv4Neighbours. The request's lifetime is not looked at.
tn_status DeleteIpv4Address(tn_sock* sock, const tn_address_request* request) {
  RtAddrPtr addr;
  tn_status made = MakeAddress(*request, &addr);
  if (made.step != TN_OK) return made;
  int rc = rtnl_addr_delete(sock->sock, addr.get(), 0);
  if (rc < 0) return Status(TN_DELETE_ADDRESS, rc);
  return kOk;
}

tn_status ListIpv4Neighbours(tn_sock* sock, tn_neighbour_visitor visit, void* context) {
  nl_cache* raw = nullptr;
  int rc = rtnl_neigh_alloc_cache(sock->sock, &raw);
  CachePtr cache(raw);
  if (rc < 0) return Status(TN_READ_NEIGHBOURS, rc);
  for (nl_object* obj = nl_cache_get_first(cache.get()); obj; obj = nl_cache_get_next(obj)) {
    auto* neigh = reinterpret_cast<rtnl_neigh*>(obj);
    if (rtnl_neigh_get_family(neigh) != AF_INET) continue;
    tn_neighbour row{};
    if (!CopyIpv4(rtnl_neigh_get_dst(neigh), row.address)) continue;
    row.ifindex = rtnl_neigh_get_ifindex(neigh);
    row.state = rtnl_neigh_get_state(neigh);
    // An unresolved row keeps the null pointer and zero length from the zeroed struct.
    if (const nl_addr* ll = rtnl_neigh_get_lladdr(neigh)) {
      row.lladdr = static_cast<const std::uint8_t*>(nl_addr_get_binary_addr(ll));
      row.lladdr_length = nl_addr_get_len(ll);
    }
    visit(context, &row);
  }
  return kOk;
}

tn_status FlushIpv4Neighbours(tn_sock* sock, int ifindex) {
  // A link that does not exist has no table to flush: say so instead of "nothing to do".
  {
    char name[IF_NAMESIZE] = {};
    nl_cache* raw = nullptr;
    int rc = rtnl_link_alloc_cache(sock->sock, AF_UNSPEC, &raw);
    CachePtr links(raw);
    if (rc < 0) return Status(TN_READ_LINKS, rc);
    // Only the null result matters, meaning no link has this index; the name is not used
    // afterwards.
    if (!rtnl_link_i2name(links.get(), ifindex, name, sizeof name)) return Status(TN_NO_SUCH_LINK);
  }
  nl_cache* raw = nullptr;
  int rc = rtnl_neigh_alloc_cache(sock->sock, &raw);
  CachePtr cache(raw);
  if (rc < 0) return Status(TN_READ_NEIGHBOURS, rc);
  // The walk goes over the cached copy while deletes go to the kernel, so deleting does not
  // disturb the iteration.
  for (nl_object* obj = nl_cache_get_first(cache.get()); obj; obj = nl_cache_get_next(obj)) {
    auto* neigh = reinterpret_cast<rtnl_neigh*>(obj);
    if (rtnl_neigh_get_family(neigh) != AF_INET || rtnl_neigh_get_ifindex(neigh) != ifindex) {
      continue;
    }
    // Permanent rows are configuration, no-ARP rows belong to the link itself: neither was learned.
    int state = rtnl_neigh_get_state(neigh);
    // The sign is tested first because -1 has every bit set: the mask alone would spare a row
    // whose state is unknown.
    if (state >= 0 && (state & (NUD_PERMANENT | NUD_NOARP)) != 0) continue;
    rc = rtnl_neigh_delete(sock->sock, neigh, 0);
    // A row that expired between the dump and the delete is gone all the same.
    if (rc < 0 && rc != -NLE_OBJ_NOTFOUND) return Status(TN_DELETE_NEIGHBOUR, rc);
  }
  return kOk;
}

// The entries are positional and must follow the field order of tillora_netlink_ops.
// AddIpv4Address and DeleteIpv4Address have the same signature, so swapping them would still
// compile.
constexpr tillora_netlink_ops kOps{
    TILLORA_NETLINK_OPS_VERSION,
    sizeof(tillora_netlink_ops),
    ErrorText,
    Open,
    Close,
    ListLinks,
    ListIpv4Addresses,
    AddIpv4Address,
    DeleteIpv4Address,
    ListIpv4Neighbours,
    FlushIpv4Neighbours,
};

}  // namespace

// C linkage keeps the name unmangled and default visibility exports it, so it can be looked up by
// name. The table is static: nobody frees it, and it is good while the module stays loaded.
extern "C" __attribute__((visibility("default"))) const tillora_netlink_ops*
tillora_netlink_module_ops() {
  return &kOps;
}
