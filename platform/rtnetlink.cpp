/*
 * Talks to the kernel's routing socket directly: requests are built as byte vectors, sent, and the
 * answers walked attribute by attribute. The list methods ask for a dump and turn its messages
 * into rows, while the changing methods send one message and wait for the ack. Both go through
 * Exchange, which fills in length and sequence number and decides when an answer is complete. The
 * methods of one Socket share its descriptor and sequence counter, so one exchange must end before
 * the next begins. A failed open is remembered and reported by the first exchange.
 */
#include "platform/rtnetlink.h"

#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace rtnl {
namespace {

// IFNAMSIZ: what the kernel keeps of a label, terminator included.
constexpr std::size_t kLabelRoom = 16;

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// A request: the netlink header, the fixed part of the message, then attributes.
template <typename Body>
std::vector<char> Message(std::uint16_t type, std::uint16_t flags, const Body& body) {
  // NLMSG_SPACE includes the padding after the body, so the first attribute appended starts
  // aligned. The length field stays 0 here because Attribute may still grow the message; Exchange
  // sets it.
  std::vector<char> m(NLMSG_SPACE(sizeof(Body)), 0);
  auto* h = reinterpret_cast<nlmsghdr*>(m.data());
  h->nlmsg_type = type;
  h->nlmsg_flags = flags;
  std::memcpy(m.data() + NLMSG_HDRLEN, &body, sizeof(Body));
  return m;
}

// Appends one attribute with zeroed padding. rta_len leaves the padding out while the vector grows
// by the padded size: 7 bytes of data give rta_len 11 and 12 more bytes. The pointer is taken
// after the resize, which may move the buffer, so header pointers taken earlier must not be kept.
void Attribute(std::vector<char>* m, std::uint16_t type, const void* data, std::size_t size) {
  const std::size_t at = m->size();
  m->resize(at + RTA_SPACE(size), 0);
  auto* a = reinterpret_cast<rtattr*>(m->data() + at);
  a->rta_type = type;
  a->rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
  std::memcpy(RTA_DATA(a), data, size);
}

// Calls fn(type, data, size) for each attribute in [data, data + size).
template <typename Fn>
void ForEachAttribute(const void* data, std::size_t size, Fn&& fn) {
  auto* a = static_cast<const rtattr*>(data);
  auto left = static_cast<unsigned int>(size);
  // RTA_OK ends the walk at an attribute that is too short or claims more than what is left, and
  // RTA_NEXT lowers left as it steps. The mask strips the nested and byte-order flag bits, so
  // callers can compare plain type numbers.
  for (; RTA_OK(a, left); a = RTA_NEXT(a, left)) {
    fn(a->rta_type & NLA_TYPE_MASK, RTA_DATA(a), RTA_PAYLOAD(a));
  }
}

template <typename Body>
bool BodyOf(const nlmsghdr* h, const Body** body, const void** attrs, std::size_t* size) {
  // A message too short for its fixed part is refused before anything is read from it. The bodies
  // used here are multiples of four bytes long, so this check also keeps the size subtraction
  // below from wrapping.
  if (h->nlmsg_len < NLMSG_LENGTH(sizeof(Body))) return false;
  *body = static_cast<const Body*>(NLMSG_DATA(h));
  *attrs = reinterpret_cast<const char*>(*body) + NLMSG_ALIGN(sizeof(Body));
  *size = h->nlmsg_len - NLMSG_SPACE(sizeof(Body));
  return true;
}

// Stops at the terminator or at the attribute's end, whichever comes first, so text sent without a
// terminator is not read past its end.
std::string Text(const void* data, std::size_t size) {
  const char* s = static_cast<const char*>(data);
  return std::string(s, strnlen(s, size));
}

// Data of another length leaves *out as it was, and the result tells callers whether they have an
// address.
bool CopyIpv4(const void* data, std::size_t size, Ipv4* out) {
  if (size != out->size()) return false;
  std::memcpy(out->data(), data, size);
  return true;
}

}  // namespace

Socket::Socket() {
  const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) {
    openError_ = std::string("opening the rtnetlink socket: ") + std::strerror(errno);
    return;
  }
  fd_.reset(fd);
  sockaddr_nl local{};
  // The port id stays 0, which lets the kernel choose a unique one; a fixed number could clash
  // with another netlink socket of this process.
  local.nl_family = AF_NETLINK;
  if (bind(fd_.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    // The text is made before the descriptor is closed, since closing may change errno.
    openError_ = std::string("binding the rtnetlink socket: ") + std::strerror(errno);
    fd_.reset();
  }
}

// Sends the request and hands its answers to part until the exchange ends: a dump with NLMSG_DONE,
// a change with an error message of code 0. The message is altered in place. On failure part may
// already have run, so a list can hold the rows received before the error.
bool Socket::Exchange(std::vector<char>& message, const std::function<void(const nlmsghdr*)>& part,
                      std::string* error) {
  if (!ok()) return Fail(error, openError_);
  auto* h = reinterpret_cast<nlmsghdr*>(message.data());
  h->nlmsg_len = static_cast<std::uint32_t>(message.size());
  h->nlmsg_seq = ++seq_;
  h->nlmsg_flags |= NLM_F_REQUEST | NLM_F_ACK;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (sendto(fd_.get(), message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&kernel),
             sizeof kernel) < 0) {
    return Fail(error, std::string("sending to the kernel: ") + std::strerror(errno));
  }
  // Large enough for any one datagram of a dump (the kernel fills about a page at a time).
  std::vector<char> buf(64 * 1024);
  for (;;) {
    const ssize_t n = recv(fd_.get(), buf.data(), buf.size(), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(error, std::string("reading from the kernel: ") + std::strerror(errno));
    }
    auto left = static_cast<unsigned int>(n);
    for (auto* r = reinterpret_cast<const nlmsghdr*>(buf.data()); NLMSG_OK(r, left);
         r = NLMSG_NEXT(r, left)) {
      // Leftovers of an exchange that stopped early may still be queued on the socket; without
      // this test they would be taken for rows or for the end of this one.
      if (r->nlmsg_seq != seq_) continue;  // an answer to an earlier request
      if (r->nlmsg_type == NLMSG_DONE) return true;
      if (r->nlmsg_type == NLMSG_ERROR) {
        if (r->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr))) return Fail(error, "a short answer");
        const auto* e = static_cast<const nlmsgerr*>(NLMSG_DATA(r));
        if (e->error == 0) return true;  // the ack
        // The kernel sends the error as a negative errno, so -17 becomes 17, the text for an
        // existing file.
        return Fail(error, std::strerror(-e->error));
      }
      if (part) part(r);
    }
  }
}

bool Socket::ListLinks(std::vector<Link>* links, std::string* error) {
  links->clear();
  ifinfomsg body{};
  body.ifi_family = AF_UNSPEC;
  auto m = Message(RTM_GETLINK, NLM_F_DUMP, body);
  return Exchange(
      m,
      [&](const nlmsghdr* h) {
        const ifinfomsg* info = nullptr;
        const void* attrs = nullptr;
        std::size_t size = 0;
        if (h->nlmsg_type != RTM_NEWLINK || !BodyOf(h, &info, &attrs, &size)) return;
        Link link;
        link.index = info->ifi_index;
        link.arpType = info->ifi_type;
        link.flags = info->ifi_flags;
        ForEachAttribute(attrs, size, [&](unsigned type, const void* data, std::size_t len) {
          if (type == IFLA_IFNAME) link.name = Text(data, len);
          // The kind lies one level deeper, as an attribute inside IFLA_LINKINFO. A link without
          // it keeps the default kind.
          if (type == IFLA_LINKINFO) {
            ForEachAttribute(data, len, [&](unsigned t, const void* d, std::size_t l) {
              if (t == IFLA_INFO_KIND) link.kind = Text(d, l);
            });
          }
        });
        links->push_back(std::move(link));
      },
      error);
}

bool Socket::ListAddresses(std::vector<Address>* addresses, std::string* error) {
  addresses->clear();
  ifaddrmsg body{};
  body.ifa_family = AF_INET;
  auto m = Message(RTM_GETADDR, NLM_F_DUMP, body);
  return Exchange(
      m,
      [&](const nlmsghdr* h) {
        const ifaddrmsg* info = nullptr;
        const void* attrs = nullptr;
        std::size_t size = 0;
        if (h->nlmsg_type != RTM_NEWADDR || !BodyOf(h, &info, &attrs, &size)) return;
        if (info->ifa_family != AF_INET) return;
        Address a;
        a.ifindex = static_cast<int>(info->ifa_index);
        a.prefixLength = info->ifa_prefixlen;
        // The header has room for only eight flag bits. IFA_FLAGS carries all 32 and replaces this
        // value when present, which is why secondary is worked out after the walk.
        std::uint32_t flags = info->ifa_flags;
        bool haveLocal = false;
        ForEachAttribute(attrs, size, [&](unsigned type, const void* data, std::size_t len) {
          // On a point-to-point link IFA_ADDRESS is the peer and IFA_LOCAL this end. The local one
          // wins in either order: coming first it blocks the other, coming second it overwrites
          // it.
          if (type == IFA_LOCAL) haveLocal = CopyIpv4(data, len, &a.address);
          if (type == IFA_ADDRESS && !haveLocal) CopyIpv4(data, len, &a.address);
          if (type == IFA_LABEL) a.label = Text(data, len);
          if (type == IFA_FLAGS && len == sizeof(std::uint32_t)) std::memcpy(&flags, data, len);
          if (type == IFA_CACHEINFO && len == sizeof(ifa_cacheinfo)) {
            ifa_cacheinfo ci{};
            std::memcpy(&ci, data, len);
            a.validLifetime = ci.ifa_valid;
            a.createdHundredths = ci.cstamp;
          }
        });
        a.secondary = (flags & IFA_F_SECONDARY) != 0;
        addresses->push_back(std::move(a));
      },
      error);
}

// Collects gateways from plain routes and from the hops of multipath routes. Routes without a
// gateway add nothing, and a gateway used by several routes appears several times.
bool Socket::ListGateways(std::vector<Ipv4>* gateways, std::string* error) {
  gateways->clear();
  rtmsg body{};
  body.rtm_family = AF_INET;  // table 0 in a dump: every table
  auto m = Message(RTM_GETROUTE, NLM_F_DUMP, body);
  return Exchange(
      m,
      [&](const nlmsghdr* h) {
        const rtmsg* info = nullptr;
        const void* attrs = nullptr;
        std::size_t size = 0;
        if (h->nlmsg_type != RTM_NEWROUTE || !BodyOf(h, &info, &attrs, &size)) return;
        if (info->rtm_family != AF_INET) return;
        ForEachAttribute(attrs, size, [&](unsigned type, const void* data, std::size_t len) {
          Ipv4 g{};
          if (type == RTA_GATEWAY && CopyIpv4(data, len, &g)) gateways->push_back(g);
          if (type != RTA_MULTIPATH) return;
          // RTA_MULTIPATH holds a row of hops, each a header of 8 bytes followed by its own
          // attributes. Two hops of 16 bytes take left from 32 to 16 to 0, with 8 bytes of
          // attributes in each. left is lowered before hop moves because the step needs the
          // current hop's length, and it is signed because the aligned step may pass the end.
          auto* hop = static_cast<const rtnexthop*>(data);
          auto left = static_cast<int>(len);
          for (; RTNH_OK(hop, left);
               left -= static_cast<int>(RTNH_ALIGN(hop->rtnh_len)), hop = RTNH_NEXT(hop)) {
            ForEachAttribute(RTNH_DATA(hop), hop->rtnh_len - RTNH_LENGTH(0),
                             [&](unsigned t, const void* d, std::size_t l) {
                               Ipv4 hg{};
                               if (t == RTA_GATEWAY && CopyIpv4(d, l, &hg)) gateways->push_back(hg);
                             });
          }
        });
      },
      error);
}

bool Socket::ListNeighbours(std::vector<Neighbour>* rows, std::string* error) {
  rows->clear();
  ndmsg body{};
  body.ndm_family = AF_INET;
  auto m = Message(RTM_GETNEIGH, NLM_F_DUMP, body);
  return Exchange(
      m,
      [&](const nlmsghdr* h) {
        const ndmsg* info = nullptr;
        const void* attrs = nullptr;
        std::size_t size = 0;
        if (h->nlmsg_type != RTM_NEWNEIGH || !BodyOf(h, &info, &attrs, &size)) return;
        if (info->ndm_family != AF_INET) return;
        Neighbour n;
        n.ifindex = info->ndm_ifindex;
        n.state = info->ndm_state;
        bool haveDst = false;
        ForEachAttribute(attrs, size, [&](unsigned type, const void* data, std::size_t len) {
          if (type == NDA_DST) haveDst = CopyIpv4(data, len, &n.address);
          if (type == NDA_LLADDR) {
            const auto* b = static_cast<const std::uint8_t*>(data);
            n.lladdr.assign(b, b + len);
          }
        });
        // A row without an IPv4 destination cannot be matched to an address and is dropped. An
        // unresolved one is kept, with lladdr empty if the kernel sent none.
        if (haveDst) rows->push_back(std::move(n));
      },
      error);
}

namespace {

// Adding and deleting build the same message, so a delete names the address just as the add did.
// The prefix is narrowed to one byte, where 256 would turn into 0, so callers run ValidPrefix
// first.
std::vector<char> AddressMessage(std::uint16_t type, std::uint16_t flags, int ifindex,
                                 const Ipv4& address, int prefixLength, const std::string& label) {
  ifaddrmsg body{};
  body.ifa_family = AF_INET;
  body.ifa_prefixlen = static_cast<unsigned char>(prefixLength);
  body.ifa_scope = RT_SCOPE_UNIVERSE;
  body.ifa_index = static_cast<unsigned>(ifindex);
  auto m = Message(type, flags, body);
  // Equal local and peer values describe an ordinary address, not a point-to-point one.
  Attribute(&m, IFA_LOCAL, address.data(), address.size());
  Attribute(&m, IFA_ADDRESS, address.data(), address.size());
  // The terminator is sent too: "eth0:1" takes 7 bytes. An empty label sends no attribute at all.
  if (!label.empty()) Attribute(&m, IFA_LABEL, label.c_str(), label.size() + 1);
  return m;
}

bool ValidPrefix(int prefixLength, std::string* error) {
  if (prefixLength >= 0 && prefixLength <= 32) return true;
  return Fail(error, "prefix length " + std::to_string(prefixLength) + " is not 0 to 32");
}

}  // namespace

bool Socket::AddAddress(int ifindex, const Ipv4& address, int prefixLength,
                        const std::string& label, std::uint32_t lifetimeSeconds,
                        std::string* error) {
  if (!ValidPrefix(prefixLength, error)) return false;
  // The kernel keeps IFNAMSIZ bytes with the terminator.
  if (label.size() >= kLabelRoom) {
    return Fail(error, "address label \"" + label + "\" is longer than 15 characters");
  }
  // NLM_F_EXCL makes an address that is already there an error instead of a silent update of its
  // lifetime.
  auto m =
      AddressMessage(RTM_NEWADDR, NLM_F_CREATE | NLM_F_EXCL, ifindex, address, prefixLength, label);
  // Without cache info the address is permanent. Otherwise the kernel removes it by itself once
  // the seconds run out, and equal lifetimes keep it preferred until then.
  if (lifetimeSeconds != 0) {
    ifa_cacheinfo ci{};
    ci.ifa_prefered = lifetimeSeconds;
    ci.ifa_valid = lifetimeSeconds;
    Attribute(&m, IFA_CACHEINFO, &ci, sizeof ci);
  }
  std::string why;
  if (Exchange(m, nullptr, &why)) return true;
  return Fail(error, "adding the address: " + why);
}

bool Socket::DeleteAddress(int ifindex, const Ipv4& address, int prefixLength,
                           const std::string& label, std::string* error) {
  if (!ValidPrefix(prefixLength, error)) return false;
  auto m = AddressMessage(RTM_DELADDR, 0, ifindex, address, prefixLength, label);
  std::string why;
  if (Exchange(m, nullptr, &why)) return true;
  return Fail(error, "deleting the address: " + why);
}

// The link and the address together name the row. One that is already gone makes the kernel
// refuse, and the result is false.
bool Socket::DeleteNeighbour(int ifindex, const Ipv4& address, std::string* error) {
  ndmsg body{};
  body.ndm_family = AF_INET;
  body.ndm_ifindex = ifindex;
  auto m = Message(RTM_DELNEIGH, 0, body);
  Attribute(&m, NDA_DST, address.data(), address.size());
  std::string why;
  if (Exchange(m, nullptr, &why)) return true;
  return Fail(error, "deleting a neighbour: " + why);
}

// True means only that the kernel took the request, not that anyone answered. The outcome shows
// later in the neighbour table, which ListNeighbours reads. NLM_F_CREATE lets this work for an
// address that has no row yet.
bool Socket::ResolveNeighbour(int ifindex, const Ipv4& address, std::string* error) {
  ndmsg body{};
  body.ndm_family = AF_INET;
  body.ndm_ifindex = ifindex;
  body.ndm_state = NUD_NONE;
  body.ndm_flags = NTF_USE;  // "send what a packet to it would": the kernel's own ARP request
  auto m = Message(RTM_NEWNEIGH, NLM_F_CREATE | NLM_F_REPLACE, body);
  Attribute(&m, NDA_DST, address.data(), address.size());
  std::string why;
  if (Exchange(m, nullptr, &why)) return true;
  return Fail(error, "asking who holds the address: " + why);
}

}  // namespace rtnl

}  // namespace platform
