// Pieces every part of the ESC/POS interpreter reads commands with: lengths, little-endian
// numbers, and bit images in the two layouts the commands send them in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "tools/printer-sim/paper/paper_model.h"

namespace paper::escpos {

// The largest command the printer waits for in one piece; a longer one is shown, not buffered.
inline constexpr std::size_t kMaxCommand = 1 << 20;

// A command of n bytes is complete once n bytes are there; it then uses exactly those.
inline bool Take(std::span<const std::uint8_t> s, std::size_t n, std::size_t* used) {
  if (s.size() < n) return false;
  *used = n;
  return true;
}

inline int U16(std::uint8_t lo, std::uint8_t hi) {
  return lo | hi << 8;
}

inline std::string Hex2(std::uint8_t b) {
  char s[3];
  std::snprintf(s, sizeof s, "%02X", b);
  return s;
}

// Columns of `height` dots, top bit first, (height + 7) / 8 bytes each, turned into raster rows.
inline Image FromColumns(const std::uint8_t* p, int columns, int height) {
  Image img;
  const int per_col = (height + 7) / 8;
  img.width_bytes = (columns + 7) / 8;
  img.rows = height;
  img.bits.assign(static_cast<std::size_t>(img.width_bytes) * img.rows, 0);
  for (int x = 0; x < columns; ++x) {
    for (int k = 0; k < per_col; ++k) {
      const std::uint8_t v = p[static_cast<std::size_t>(x) * per_col + k];
      for (int bit = 0; bit < 8 && k * 8 + bit < height; ++bit) {
        if (v & (0x80 >> bit)) {
          const int y = k * 8 + bit;
          img.bits[static_cast<std::size_t>(y) * img.width_bytes + x / 8] |=
              static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
      }
    }
  }
  return img;
}

inline Image FromRows(const std::uint8_t* p, int width, int height) {
  Image img;
  img.width_bytes = (width + 7) / 8;
  img.rows = height;
  img.bits.assign(p, p + static_cast<std::size_t>(img.width_bytes) * height);
  return img;
}

}  // namespace paper::escpos
