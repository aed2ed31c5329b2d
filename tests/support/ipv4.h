// IPv4 addresses as the programs hold them (one number, the first octet highest) and as people
// write them.
#pragma once

#include <cstdint>
#include <string>

namespace testnet {

constexpr std::uint32_t Addr(unsigned a, unsigned b, unsigned c, unsigned d) {
  return (a << 24) | (b << 16) | (c << 8) | d;
}

inline std::string Dotted(std::uint32_t v) {
  return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 0xFF) + "." +
         std::to_string((v >> 8) & 0xFF) + "." + std::to_string(v & 0xFF);
}

}  // namespace testnet
