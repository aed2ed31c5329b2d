#include "tools/printer-sim/config_scanner.h"

#include <algorithm>

namespace printersim {

namespace {

constexpr int kAny = -1;

struct Pattern {
  ConfigForm form;
  std::vector<int> cells;  // a byte value, or kAny for an argument byte
};

std::vector<int> Cells(std::initializer_list<int> fixed, int args) {
  std::vector<int> cells(fixed);
  cells.insert(cells.end(), args, kAny);
  return cells;
}

const std::vector<Pattern>& Patterns() {
  // No pattern is a prefix of another: each differs from the others in a fixed byte before its
  // first argument byte, so a complete match is never ambiguous.
  static const std::vector<Pattern> kPatterns = {
      {ConfigForm::kPreamble, Cells({0x1F, 0x1B, 0x1F, 0x03, 0x04, 0x05, 0x06, 0x10}, 16)},
      {ConfigForm::kLongAddress, Cells({0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x50}, 4)},
      {ConfigForm::kLongId, Cells({0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x44}, 6)},
      {ConfigForm::kShortAddress, Cells({0x1B, 0x1F, 0x22}, 4)},
      {ConfigForm::kShortId, Cells({0x1B, 0x1F, 0x33}, 4)},
  };
  return kPatterns;
}

bool IsPrefixOf(const Bytes& bytes, const Pattern& p) {
  if (bytes.size() > p.cells.size()) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (p.cells[i] != kAny && p.cells[i] != bytes[i]) return false;
  }
  return true;
}

}  // namespace

const char* ConfigFormName(ConfigForm form) {
  switch (form) {
    case ConfigForm::kPreamble:
      return "preamble";
    case ConfigForm::kLongAddress:
      return "long-address";
    case ConfigForm::kLongId:
      return "long-id";
    case ConfigForm::kShortAddress:
      return "short-address";
    case ConfigForm::kShortId:
      return "short-id";
  }
  return "unknown";
}

ConfigCommand ConfigScanner::Decode(int pattern) const {
  ConfigCommand cmd;
  cmd.form = Patterns()[pattern].form;
  cmd.raw = pending_;
  auto take4 = [&](std::size_t at) {
    std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(at), 4, cmd.value.begin());
  };
  switch (cmd.form) {
    case ConfigForm::kPreamble:
      cmd.guard_ok =
          guard_.size() == 16 &&
          std::equal(guard_.begin(), guard_.end(), pending_.begin() + 8,
                     [](char g, std::uint8_t b) { return static_cast<std::uint8_t>(g) == b; });
      break;
    case ConfigForm::kLongAddress:
      take4(7);
      break;
    case ConfigForm::kLongId:
      cmd.fixed_ok = pending_[7] == 0x00 && pending_[8] == 0xCA;
      take4(9);
      break;
    case ConfigForm::kShortAddress:
    case ConfigForm::kShortId:
      take4(3);
      break;
  }
  return cmd;
}

std::vector<ConfigCommand> ConfigScanner::Feed(std::span<const std::uint8_t> bytes) {
  std::vector<ConfigCommand> found;
  const auto& patterns = Patterns();
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* end = p + bytes.size();
  TwoByteFinder starts(end, 0x1F, 0x1B);
  while (p < end) {
    if (pending_.empty()) {
      // Every form starts with 1F or 1B: the printing bytes between them are passed over at once.
      p = starts.Next(p);
      if (p == end) break;
    }
    pending_.push_back(*p++);
    while (!pending_.empty()) {
      int complete = -1;
      bool any = false;
      for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (!IsPrefixOf(pending_, patterns[i])) continue;
        any = true;
        if (pending_.size() == patterns[i].cells.size()) complete = static_cast<int>(i);
      }
      if (complete >= 0) {
        found.push_back(Decode(complete));
        pending_.clear();
        break;
      }
      if (any) break;
      // Not the start of a command: a later byte may be.
      pending_.erase(pending_.begin());
    }
  }
  return found;
}

}  // namespace printersim
