// Small per-connection stream matchers: the status query and the confirmation text. Pure logic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tools/printer-sim/hex.h"

namespace printersim {

// Counts ESC v (1B 76) in a stream, also when the two bytes arrive in different reads.
class StatusQueryScanner {
 public:
  std::size_t Feed(std::span<const std::uint8_t> bytes);

 private:
  bool after_esc_ = false;
};

// Spots the 20-byte text a configuring tool sends after an address reset: it starts with the GBK
// bytes of its Chinese words (D6 D8 C9 E8 49 50 B3 C9 B9 A6) and is 20 bytes long in all.
class ConfirmWatch {
 public:
  static constexpr std::size_t kTextLength = 20;

  // Texts completed by these bytes.
  std::vector<Bytes> Feed(std::span<const std::uint8_t> bytes);
  // A text that started but was cut short by the end of the connection.
  std::optional<Bytes> TakePartial();

 private:
  Bytes collected_;  // the matched start so far, then the rest of the text; at most 20 bytes
};

}  // namespace printersim
