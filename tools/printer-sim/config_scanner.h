// Finds the printer's network-setup commands in the byte stream of one connection. The stream may
// split a command across reads or carry other bytes around it; nothing here touches the system.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/printer-sim/hex.h"

namespace printersim {

enum class ConfigForm {
  kPreamble,      // 1F 1B 1F 03 04 05 06 10 + 16 guard characters
  kLongAddress,   // 1F 1B 1F 91 00 49 50 a b c d
  kLongId,        // 1F 1B 1F 91 00 49 44 00 CA i1 i2 i3 i4
  kShortAddress,  // 1B 1F 22 a b c d
  kShortId,       // 1B 1F 33 i1 i2 i3 i4
};

const char* ConfigFormName(ConfigForm form);

struct ConfigCommand {
  ConfigForm form = ConfigForm::kPreamble;
  std::array<std::uint8_t, 4> value{};  // address or the last four ID bytes
  bool guard_ok = false;                // preamble only: its 16 characters equal the guard
  bool fixed_ok = true;                 // long ID only: the first two ID bytes are 00 CA
  Bytes raw;                            // every byte of the command as received
};

class ConfigScanner {
 public:
  explicit ConfigScanner(std::string guard) : guard_(std::move(guard)) {}

  // Takes the next bytes of the stream; returns the commands they complete, in stream order.
  std::vector<ConfigCommand> Feed(std::span<const std::uint8_t> bytes);

 private:
  ConfigCommand Decode(int pattern) const;

  std::string guard_;
  Bytes pending_;  // never longer than the longest command (24 bytes)
};

}  // namespace printersim
