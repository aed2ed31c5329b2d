// The printer's non-volatile picture memory: NV graphics (GS ( L by two-byte key) and NV bit
// images (FS q, numbered from 1). It outlives jobs and connections and is gone when the printer
// restarts, as the virtual printer's memory is; shared by every connection, so locked.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "tools/printer-sim/paper/paper_model.h"

namespace paper {

class NvStore {
 public:
  // What a real printer of this class offers; the capacity queries report it.
  static constexpr std::size_t kCapacity = 256 * 1024;

  // The store of this printer process.
  static NvStore& Printer() {
    static NvStore store;
    return store;
  }

  // False when the memory is full (the old graphics of the key stay).
  bool Define(std::uint16_t key, Image image) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t used = UsedLocked();
    if (auto it = graphics_.find(key); it != graphics_.end()) used -= it->second.bits.size();
    if (used + image.bits.size() > kCapacity) return false;
    graphics_[key] = std::move(image);
    return true;
  }
  std::optional<Image> Graphics(std::uint16_t key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = graphics_.find(key);
    if (it == graphics_.end()) return std::nullopt;
    return it->second;
  }
  bool Erase(std::uint16_t key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return graphics_.erase(key) > 0;
  }
  void EraseAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    graphics_.clear();
  }
  std::vector<std::uint16_t> Keys() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::uint16_t> keys;
    for (const auto& [k, v] : graphics_) keys.push_back(k);
    return keys;
  }
  std::size_t Used() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return UsedLocked();
  }

  // FS q: every NV bit image at once, the old ones gone.
  void DefineBitImages(std::vector<Image> images) {
    std::lock_guard<std::mutex> lock(mutex_);
    bit_images_ = std::move(images);
  }
  std::optional<Image> BitImage(int n) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (n < 1 || static_cast<std::size_t>(n) > bit_images_.size()) return std::nullopt;
    return bit_images_[static_cast<std::size_t>(n - 1)];
  }

 private:
  std::size_t UsedLocked() const {
    std::size_t used = 0;
    for (const auto& [k, v] : graphics_) used += v.bits.size();
    for (const auto& v : bit_images_) used += v.bits.size();
    return used;
  }

  mutable std::mutex mutex_;
  std::map<std::uint16_t, Image> graphics_;
  std::vector<Image> bit_images_;
};

}  // namespace paper
