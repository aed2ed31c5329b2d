// The computer's IPv4 side over a bare rtnetlink socket: links, addresses, route gateways and the
// neighbour (ARP) table. No library stands between the socket and the kernel, so nothing here
// reads a configuration file or an environment variable: the network helper, which holds
// CAP_NET_ADMIN for whoever runs it, speaks through this and nothing else. Failures come back as
// false plus words (the kernel's errno text where the kernel refused); nothing throws.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

struct nlmsghdr;

namespace platform {

namespace rtnl {

using Ipv4 = std::array<std::uint8_t, 4>;

struct Link {
  int index = 0;
  std::string name;
  unsigned arpType = 0;  // ARPHRD_*
  unsigned flags = 0;    // IFF_*
  std::string kind;      // IFLA_INFO_KIND ("bridge", "veth", ...); empty for a plain card
};

struct Address {
  int ifindex = 0;
  Ipv4 address{};  // IFA_LOCAL
  int prefixLength = 0;
  std::string label;
  bool secondary = false;                     // IFA_F_SECONDARY
  std::uint32_t validLifetime = 0xFFFFFFFFu;  // seconds left; 0xFFFFFFFF is forever
  std::uint32_t createdHundredths = 0;        // when it was added, 1/100 s since boot
};

struct Neighbour {
  int ifindex = 0;
  Ipv4 address{};
  std::uint16_t state = 0;  // NUD_*
  std::vector<std::uint8_t> lladdr;
};

class Socket {
 public:
  Socket();
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool ok() const { return fd_.valid(); }
  const std::string& openError() const { return openError_; }

  bool ListLinks(std::vector<Link>* links, std::string* error);
  // Every IPv4 address of every link, in the kernel's order (primary addresses first).
  bool ListAddresses(std::vector<Address>* addresses, std::string* error);
  // The gateway of every IPv4 route of every table, next hops of multipath routes included.
  bool ListGateways(std::vector<Ipv4>* gateways, std::string* error);
  bool ListNeighbours(std::vector<Neighbour>* rows, std::string* error);

  // Adds address/prefixLength with the label and a valid and preferred lifetime; fails when the
  // link already has it.
  bool AddAddress(int ifindex, const Ipv4& address, int prefixLength, const std::string& label,
                  std::uint32_t lifetimeSeconds, std::string* error);
  // The kernel deletes only an address with this value, prefix length and label.
  bool DeleteAddress(int ifindex, const Ipv4& address, int prefixLength, const std::string& label,
                     std::string* error);
  bool DeleteNeighbour(int ifindex, const Ipv4& address, std::string* error);
  // Makes the kernel ask the link who holds the address (one ARP request at once, the row
  // created for it if there was none); the answer shows in the row's state.
  bool ResolveNeighbour(int ifindex, const Ipv4& address, std::string* error);

 private:
  // Sends the message (its header's length, sequence and flags filled in here) and reads every
  // answer to it: each part of a dump goes to `part`; an ack or the end of the dump ends it.
  bool Exchange(std::vector<char>& message, const std::function<void(const nlmsghdr*)>& part,
                std::string* error);

  UniqueFd fd_;
  std::string openError_;
  std::uint32_t seq_ = 0;
};

}  // namespace rtnl

}  // namespace platform
