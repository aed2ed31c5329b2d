/*
 * Watches a byte stream for two things: ESC v queries, which are counted, and texts of kTextLength
 * bytes that begin with kConfirmStart, which are collected. Both scanners carry their state from
 * one read to the next, so a match may be split anywhere.
 */
#include "tools/printer-sim/stream_watch.h"

#include <algorithm>
#include <array>
#include <cstring>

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
  // An empty read leaves after_esc_ as it was, and bytes[0] and back() need at least one byte.
  if (bytes.empty()) return 0;
  if (after_esc_ && bytes[0] == 0x76) ++queries;
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* end = p + bytes.size();
  while ((p = static_cast<const std::uint8_t*>(std::memchr(p, 0x1B, end - p))) != nullptr) {
    // Steps past the ESC only, so in 1B 1B 76 the second ESC is searched again and the query
    // counts.
    if (++p == end) break;
    if (*p == 0x76) ++queries;
  }
  after_esc_ = bytes.back() == 0x1B;
  return queries;
}

std::vector<Bytes> ConfirmWatch::Feed(std::span<const std::uint8_t> bytes) {
  std::vector<Bytes> done;
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* end = p + bytes.size();
  while (p < end) {
    if (collected_.empty()) {
      p = static_cast<const std::uint8_t*>(std::memchr(p, kConfirmStart[0], end - p));
      if (!p) break;
    }
    collected_.push_back(*p++);
    // Drops leading bytes until the rest could still be a start: after D6 D6 the second D6 stays.
    // Once all ten have matched, later bytes are taken unchecked.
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
  // A shorter piece may be chance, so it is not handed out and stays collected.
  if (collected_.size() < kConfirmStart.size()) return std::nullopt;
  Bytes partial = std::move(collected_);
  collected_.clear();
  return partial;
}

}  // namespace printersim
