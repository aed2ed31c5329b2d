// Changes the printer's own address and hardware address, as a real printer does after a setup
// command. Only ever run inside a network namespace of its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace printersim {

// True when this process's network namespace differs from the machine's (that of process 1, or
// where that is hidden, that of the parent process), so that changing addresses cannot touch the
// machine's own network.
bool InOwnNetns(std::string* why);

struct AddressChange {
  std::string old_address;  // "a.b.c.d/prefix"
  std::string new_address;
};

// Replaces one IPv4 address of the interface with new_addr, keeping its prefix length: the one
// equal to prefer when the interface has it, else its first. Fails when it has none.
std::optional<AddressChange> ReplaceIpv4Address(const std::string& ifname, std::uint32_t prefer,
                                                std::uint32_t new_addr, std::string* why);

struct HardwareChange {
  std::string old_mac;  // "aa:bb:cc:dd:ee:ff"
  std::string new_mac;
};

// Sets the last four bytes of the interface's hardware address; the first two stay.
std::optional<HardwareChange> SetHardwareTail(const std::string& ifname,
                                              const std::array<std::uint8_t, 4>& tail,
                                              std::string* why);

}  // namespace printersim
