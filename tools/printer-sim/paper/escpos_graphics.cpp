// GS ( L / GS 8 L graphics and FS q NV bit images.
#include "tools/printer-sim/paper/escpos_bytes.h"
#include "tools/printer-sim/paper/escpos_interpreter.h"

namespace paper {

using namespace escpos;

namespace {

constexpr std::uint8_t kAck = 0x06, kNak = 0x15, kCan = 0x18;
// Key codes per block of the key code list.
constexpr std::size_t kKeysPerBlock = 40;

// The answer blocks of the graphics memory: header 37, the identifier, the number in decimal
// digits, NUL.
Bytes NumberBlock(std::uint8_t identifier, std::size_t value) {
  const std::string digits = std::to_string(value);
  Bytes out{0x37, identifier};
  out.insert(out.end(), digits.begin(), digits.end());
  out.push_back(0x00);
  return out;
}

}  // namespace

// The byte after a block of the key code list: the host's reply, or (anything else) a host that
// does not reply, whose byte is then read as usual and the list ends.
bool Interpreter::KeyListReply(std::span<const std::uint8_t> s, std::size_t* used) {
  key_wait_ = false;
  const std::uint8_t b = s[0];
  if (b != kAck && b != kNak && b != kCan) {
    key_blocks_.clear();
    return false;
  }
  *used = 1;
  if (b == kNak) {
    key_wait_ = true;
    Note("nv-key-list-again", std::to_string(key_block_ + 1), s, 1, key_blocks_[key_block_]);
  } else if (b == kAck && key_block_ + 1 < key_blocks_.size()) {
    ++key_block_;
    key_wait_ = true;
    Note("nv-key-list-next", std::to_string(key_block_ + 1), s, 1, key_blocks_[key_block_]);
  } else {
    Note(b == kAck ? "nv-key-list-end" : "nv-key-list-cancel", "", s, 1);
    key_blocks_.clear();
  }
  return true;
}

// GS ( L / GS 8 L m fn ...: graphics in the print buffer and in NV memory. `head` is where m
// stands (after the two- or four-byte length), `total` the whole function.
Interpreter::Step Interpreter::Graphics(std::span<const std::uint8_t> s, std::size_t head,
                                        std::size_t total, std::size_t* used) {
  if (total < head + 2) {
    if (s.size() < total) return Step::kMore;
    *used = total;
    Unknown(s, total, "bad parameter");
    return Step::kDone;
  }
  if (s.size() < total) return Step::kMore;
  *used = total;
  const std::uint8_t* p = s.data() + head + 2;  // after m fn
  const std::size_t np = total - head - 2;
  const int fn = s[head + 1];
  auto bad = [&] {
    Unknown(s, total, "bad parameter");
    return Step::kDone;
  };
  NvStore& nv = Nv();
  const bool query_form = s[head] == 48 && np == 0;
  switch (fn) {
    case 0:
    case 48:
      if (!query_form) return bad();
      Note("nv-capacity-query", std::to_string(NvStore::kCapacity), s, total,
           NumberBlock(0x30, NvStore::kCapacity));
      return Step::kDone;
    case 3:
    case 51: {
      if (!query_form) return bad();
      const std::size_t left = NvStore::kCapacity - std::min(nv.Used(), NvStore::kCapacity);
      Note("nv-remaining-query", std::to_string(left), s, total, NumberBlock(0x31, left));
      return Step::kDone;
    }
    case 4:
    case 52:
      // This printer keeps no download graphics (fn 83-85 are not taken): none of it is free.
      if (!query_form) return bad();
      Note("download-remaining-query", "0", s, total, NumberBlock(0x32, 0));
      return Step::kDone;
    case 64: {
      if (s[head] != 48 || np != 2 || p[0] != 'K' || p[1] != 'C') return bad();
      std::string keys;
      key_blocks_.clear();
      const std::vector<std::uint16_t> all = nv.Keys();
      for (std::size_t i = 0; i < all.size() || key_blocks_.empty(); i += kKeysPerBlock) {
        // 37 72, then 41 when more blocks follow or 40 for the last, the key codes, NUL.
        const bool more = i + kKeysPerBlock < all.size();
        Bytes block{0x37, 0x72, static_cast<std::uint8_t>(more ? 0x41 : 0x40)};
        for (std::size_t k = i; k < std::min(all.size(), i + kKeysPerBlock); ++k) {
          block.push_back(static_cast<std::uint8_t>(all[k] & 0xFF));
          block.push_back(static_cast<std::uint8_t>(all[k] >> 8));
          if (!keys.empty()) keys += ",";
          keys += static_cast<char>(all[k] & 0xFF);
          keys += static_cast<char>(all[k] >> 8);
        }
        block.push_back(0x00);
        key_blocks_.push_back(std::move(block));
      }
      key_block_ = 0;
      key_wait_ = true;
      Note("nv-key-list", keys, s, total, key_blocks_.front());
      return Step::kDone;
    }
    case 1:
    case 49:  // reference dot density: x y (50: 180 dpi, 51: 360 dpi)
      Note("graphics-density", np >= 2 ? std::to_string(p[0]) + "," + std::to_string(p[1]) : "", s,
           total);
      return Step::kDone;
    case 2:
    case 50:
      if (!buffer_graphics_) {
        Note("no-buffer-graphics", "", s, total);
        return Step::kDone;
      }
      PrintImage(std::move(*buffer_graphics_));
      buffer_graphics_.reset();
      return Step::kDone;
    case 65:
      if (np != 3 || p[0] != 'C' || p[1] != 'L' || p[2] != 'R') return bad();
      nv.EraseAll();
      Note("nv-erase-all", "", s, total);
      return Step::kDone;
    case 66:
      if (np != 2) return bad();
      nv.Erase(static_cast<std::uint16_t>(p[0] | p[1] << 8));
      Note("nv-erase", std::string{static_cast<char>(p[0]), static_cast<char>(p[1])}, s, total);
      return Step::kDone;
    case 67:
    case 68: {
      // a kc1 kc2 b xL xH yL yH, then per colour c and its data.
      if (np < 8 || p[0] != 48) return bad();
      const int x = U16(p[4], p[5]), y = U16(p[6], p[7]);
      if (x < 1 || x > 8192 || y < 1 || y > 2304) return bad();
      const std::size_t plane = fn == 67 ? static_cast<std::size_t>((x + 7) / 8) * y
                                         : static_cast<std::size_t>(x) * ((y + 7) / 8);
      const int colours = p[3] - 48;
      if (colours < 1 || colours > 4 || np != 8 + colours * (1 + plane)) return bad();
      Image img = fn == 67 ? FromRows(p + 9, x, y) : FromColumns(p + 9, x, y);
      img.source = "GS ( L NV";
      const std::uint16_t key = static_cast<std::uint16_t>(p[1] | p[2] << 8);
      if (!nv.Define(key, std::move(img))) {
        Unknown(s, total, "NV memory full");
        return Step::kDone;
      }
      Note("nv-define", std::string{static_cast<char>(p[1]), static_cast<char>(p[2])}, s, total);
      return Step::kDone;
    }
    case 69: {
      // kc1 kc2 x y: print NV graphics at 1 or 2 times
      if (np != 4 || p[2] < 1 || p[2] > 2 || p[3] < 1 || p[3] > 2) return bad();
      auto img = nv.Graphics(static_cast<std::uint16_t>(p[0] | p[1] << 8));
      if (!img) {
        Note("nv-key-undefined", std::string{static_cast<char>(p[0]), static_cast<char>(p[1])}, s,
             total);
        return Step::kDone;
      }
      img->xscale = p[2];
      img->yscale = p[3];
      PrintImage(std::move(*img));
      return Step::kDone;
    }
    case 112:
    case 113: {
      // a bx by c xL xH yL yH data: into the print buffer, printed by fn 50.
      if (np < 8 || (p[0] != 48 && p[0] != 52)) return bad();
      const int bx = p[1], by = p[2];
      const int x = U16(p[4], p[5]), y = U16(p[6], p[7]);
      if (bx < 1 || bx > 2 || by < 1 || by > 2 || p[3] < 49 || p[3] > 52 || x < 1 || x > 2400 ||
          y < 1 || y > 2400)
        return bad();
      const std::size_t plane = fn == 112 ? static_cast<std::size_t>((x + 7) / 8) * y
                                          : static_cast<std::size_t>(x) * ((y + 7) / 8);
      if (np != 8 + plane) return bad();
      Image img = fn == 112 ? FromRows(p + 8, x, y) : FromColumns(p + 8, x, y);
      img.xscale = bx;
      img.yscale = by;
      img.source = "GS ( L";
      buffer_graphics_ = std::move(img);
      return Step::kDone;
    }
    default:
      Unknown(s, total, "unknown");
      return Step::kDone;
  }
}

// FS q n [xL xH yL yH d1 ... dk] x n: NV bit images, each x * 8 dots wide and y * 8 high, in
// columns; all of them replace the old ones.
Interpreter::Step Interpreter::NvBitImages(std::span<const std::uint8_t> s, std::size_t* used) {
  if (s.size() < 3) return Step::kMore;
  const int count = s[2];
  if (count < 1) {
    *used = 3;
    Unknown(s, 3, "bad parameter");
    return Step::kDone;
  }
  // The sizes first: a large definition arrives in many reads, and is converted only once whole.
  std::size_t i = 3;
  std::vector<std::size_t> starts;
  for (int k = 0; k < count; ++k) {
    if (s.size() < i + 4) return Step::kMore;
    const int x = U16(s[i], s[i + 1]), y = U16(s[i + 2], s[i + 3]);
    if (x < 1 || x > 1023 || y < 1 || y > 288) {
      *used = i + 4;
      Unknown(s, i + 4, "bad parameter");
      return Step::kDone;
    }
    const std::size_t n = static_cast<std::size_t>(x) * y * 8;
    if (i + 4 + n > kMaxCommand) {
      *used = i + 4;
      Unknown(s, i + 4, "too long");
      return Step::kDone;
    }
    if (s.size() < i + 4 + n) return Step::kMore;
    starts.push_back(i);
    i += 4 + n;
  }
  std::vector<Image> images;
  for (std::size_t at : starts) {
    const int x = U16(s[at], s[at + 1]), y = U16(s[at + 2], s[at + 3]);
    Image img = FromColumns(s.data() + at + 4, x * 8, y * 8);
    img.source = "FS p";
    images.push_back(std::move(img));
  }
  *used = i;
  Nv().DefineBitImages(std::move(images));
  Note("nv-bit-images", std::to_string(count), s, i);
  return Step::kDone;
}

}  // namespace paper
