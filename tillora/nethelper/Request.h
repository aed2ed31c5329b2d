// One request to the network helper, read from its arguments and checked before anything is done.
// Pure: no system calls; what the system holds (links, addresses) is passed in.
//
//   add IFNAME A.B.C.D/PREFIX LIFETIME   a temporary address, marked IFNAME:tqPID (PID: the
//                                        caller's), LIFETIME seconds
//   remove IFNAME A.B.C.D/PREFIX         a temporary address that carries such a mark
//   flush-arp IFNAME                     the learned IPv4 neighbour rows of the interface
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tillora {

namespace nethelper {

enum class Verb { Add, Remove, FlushArp };

struct Request {
  Verb verb = Verb::FlushArp;
  std::string ifname;
  std::array<std::uint8_t, 4> address{};
  int prefixLength = 0;
  std::uint32_t lifetimeSeconds = 0;
};

// What the kernel says of the interface named in the request.
struct LinkFacts {
  bool exists = false;
  unsigned arpType = 0;  // ARPHRD_*: 1 is Ethernet
  bool loopback = false;
  bool wireless = false;
};

inline constexpr int kMinPrefix = 8;
inline constexpr int kMaxPrefix = 30;
inline constexpr std::uint32_t kMinLifetime = 10;
inline constexpr std::uint32_t kMaxLifetime = 3600;

struct Parsed {
  std::optional<Request> request;
  std::string error;  // why the arguments are refused; empty when request is set
};

// The arguments after the program name. Checks their form only.
Parsed ParseRequest(const std::vector<std::string>& args);

// Empty when the interface may be worked on; else why not.
std::string CheckLink(const std::string& ifname, const LinkFacts& facts);

}  // namespace nethelper

}  // namespace tillora
