#include "tools/printer-sim/stream_watch.h"

#include <algorithm>
#include <array>

namespace printersim {

namespace {

constexpr std::array<std::uint8_t, 10> kConfirmStart = {0xD6, 0xD8, 0xC9, 0xE8, 0x49,
                                                        0x50, 0xB3, 0xC9, 0xB9, 0xA6};

bool MatchesStart(const Bytes& bytes) {
  std::size_t n = std::min(bytes.size(), kConfirmStart.size());
  return std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n),
                    kConfirmStart.begin());
}

}  // namespace

std::size_t StatusQueryScanner::Feed(std::span<const std::uint8_t> bytes) {
  std::size_t queries = 0;
  for (std::uint8_t b : bytes) {
    if (after_esc_ && b == 0x76) ++queries;
    after_esc_ = b == 0x1B;
  }
  return queries;
}

std::vector<Bytes> ConfirmWatch::Feed(std::span<const std::uint8_t> bytes) {
  std::vector<Bytes> done;
  for (std::uint8_t b : bytes) {
    collected_.push_back(b);
    while (!collected_.empty() && !MatchesStart(collected_)) {
      collected_.erase(collected_.begin());
    }
    if (collected_.size() == kTextLength) {
      done.push_back(std::move(collected_));
      collected_.clear();
    }
  }
  return done;
}

std::optional<Bytes> ConfirmWatch::TakePartial() {
  if (collected_.size() < kConfirmStart.size()) return std::nullopt;
  Bytes partial = std::move(collected_);
  collected_.clear();
  return partial;
}

}  // namespace printersim
