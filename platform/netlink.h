// The computer's IPv4 side through rtnetlink: links, addresses and the neighbour (ARP) table.
// Every call reports a failure as false plus the library's own words for it; nothing throws.
// Changing anything needs CAP_NET_ADMIN in the caller's network namespace.
//
// The netlink library is reached through the program's netlink module (netlink_module.h), open
// while some Netlink lives: a program holds the library only while it works on the network.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct tn_sock;
struct tillora_netlink_ops;

namespace platform {

class NetlinkModule;

// Four address bytes as they go on the wire: 192.168.1.2 is {192, 168, 1, 2}.
using Ipv4Bytes = std::array<std::uint8_t, 4>;

struct NetLinkInfo {
  int index = 0;
  std::string name;
  unsigned arpType = 0;  // ARPHRD_* of the link: 1 is Ethernet
  bool loopback = false;
  bool wireless = false;   // the link has an 802.11 side (sysfs "wireless" or "phy80211")
  bool up = false;         // administratively up (IFF_UP)
  std::string kind;        // the link's kind ("bridge", "veth", ...); empty for a plain card
  bool hasDevice = false;  // a device on a bus lies behind it (sysfs "device")
};

struct NetAddressInfo {
  int ifindex = 0;
  Ipv4Bytes address{};
  int prefixLength = 0;
  std::string label;                    // IFA_LABEL: the link's name unless the adder chose another
  bool finiteLifetime = false;          // the kernel removes the address when its lifetime ends
  std::uint32_t createdHundredths = 0;  // when it was added, 1/100 s since boot
};

// How an address is added: a label that marks who added it (at most 15 characters; empty keeps
// the link's name) and a valid and preferred lifetime in seconds (0: permanent).
struct NetAddressOptions {
  std::string label;
  std::uint32_t lifetimeSeconds = 0;
};

struct NetNeighbourInfo {
  int ifindex = 0;
  Ipv4Bytes address{};
  std::vector<std::uint8_t> lladdr;  // empty while the row is unresolved (INCOMPLETE, FAILED)
  unsigned state = 0;                // NUD_* bits
};

// One rtnetlink socket in the network namespace of the thread that made it.
class Netlink {
 public:
  // sysClassNet: where each link's sysfs directory lies ("/sys/class/net" on a live system).
  explicit Netlink(std::string sysClassNet = "/sys/class/net");
  ~Netlink();
  Netlink(const Netlink&) = delete;
  Netlink& operator=(const Netlink&) = delete;

  // False when the netlink module could not be opened or the socket could not be opened;
  // openError() then says why, and every call fails with those words.
  bool ok() const { return sock_ != nullptr; }
  const std::string& openError() const { return openError_; }

  // All links in the kernel's order (which is by index).
  bool ListLinks(std::vector<NetLinkInfo>* links, std::string* error) const;
  // The IPv4 addresses of one link, in the kernel's order (primary addresses first).
  bool ListIpv4Addresses(int ifindex, std::vector<NetAddressInfo>* addresses,
                         std::string* error) const;
  enum class AddResult { Added, AlreadyPresent, Failed };
  // Adds address/prefixLength; the kernel adds the prefix route with it.
  AddResult AddIpv4Address(int ifindex, const Ipv4Bytes& address, int prefixLength,
                           std::string* error) const;
  AddResult AddIpv4Address(int ifindex, const Ipv4Bytes& address, int prefixLength,
                           const NetAddressOptions& options, std::string* error) const;
  bool DeleteIpv4Address(int ifindex, const Ipv4Bytes& address, int prefixLength,
                         std::string* error) const;
  // The same, for an address that carries this label only: the label is part of the request, so
  // the kernel never deletes an address of the same value that someone else configured.
  bool DeleteIpv4Address(int ifindex, const Ipv4Bytes& address, int prefixLength,
                         const std::string& label, std::string* error) const;
  // Every IPv4 neighbour row of every link, in the kernel's order.
  bool ListIpv4Neighbours(std::vector<NetNeighbourInfo>* rows, std::string* error) const;
  // Deletes the learned IPv4 neighbours of one link; permanent and no-ARP rows stay.
  bool FlushIpv4Neighbours(int ifindex, std::string* error) const;

 private:
  struct SockCloser {
    const tillora_netlink_ops* ops;
    void operator()(tn_sock* sock) const;
  };
  // Declared before the socket: the module is let go only after the socket is closed.
  std::shared_ptr<const NetlinkModule> module_;
  std::unique_ptr<tn_sock, SockCloser> sock_;
  std::string openError_;
  std::string sysClassNet_;
};

}  // namespace platform
