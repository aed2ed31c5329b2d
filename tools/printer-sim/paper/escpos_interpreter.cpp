#include "tools/printer-sim/paper/escpos_interpreter.h"

#include <algorithm>
#include <cstdio>

namespace paper {

namespace {

constexpr std::uint8_t kNul = 0x00, kHt = 0x09, kLf = 0x0A, kCr = 0x0D, kDle = 0x10, kEsc = 0x1B,
                       kFs = 0x1C, kGs = 0x1D, kUs = 0x1F;
constexpr const char* kReplacement = "\xEF\xBF\xBD";
constexpr int kDefaultLineSpacing = 30;
// The largest command the printer waits for in one piece; a longer one is shown, not buffered.
constexpr std::size_t kMaxCommand = 1 << 20;
constexpr std::size_t kMaxNulTerminated = 255;

// A command of n bytes is complete once n bytes are there; it then uses exactly those.
bool Take(std::span<const std::uint8_t> s, std::size_t n, std::size_t* used) {
  if (s.size() < n) return false;
  *used = n;
  return true;
}

int U16(std::uint8_t lo, std::uint8_t hi) {
  return lo | hi << 8;
}

std::string Hex2(std::uint8_t b) {
  char s[3];
  std::snprintf(s, sizeof s, "%02X", b);
  return s;
}

Align AlignOf(std::uint8_t n) {
  switch (n) {
    case 1:
    case '1':
      return Align::kCenter;
    case 2:
    case '2':
      return Align::kRight;
    default:
      return Align::kLeft;
  }
}

struct Symbology {
  int m;
  const char* name;
};
// GS k: form 1 (m 0-6, data ends with NUL) and form 2 (m 65-73, count byte first).
const char* SymbologyName(int m) {
  static const Symbology table[] = {
      {0, "UPC-A"},  {1, "UPC-E"},    {2, "EAN13"},   {3, "EAN8"},
      {4, "CODE39"}, {5, "ITF"},      {6, "CODABAR"}, {65, "UPC-A"},
      {66, "UPC-E"}, {67, "EAN13"},   {68, "EAN8"},   {69, "CODE39"},
      {70, "ITF"},   {71, "CODABAR"}, {72, "CODE93"}, {73, "CODE128"}};
  for (const auto& s : table) {
    if (s.m == m) return s.name;
  }
  return "";
}

}  // namespace

int TextRun::Width() const {
  std::size_t cells = 0;
  for (unsigned char c : text) cells += (c & 0xC0) != 0x80;
  return static_cast<int>(cells) * cell_w * wmul;
}

bool IsPrinted(const Item& item) {
  return !std::holds_alternative<paper::Note>(item);
}

Interpreter::Interpreter(PrinterSettings settings) : settings_(settings) {
  Reset();
}

void Interpreter::Reset() {
  style_ = Style{};
  align_ = Align::kLeft;
  left_margin_ = 0;
  area_width_ = settings_.width_dots;
  line_spacing_ = kDefaultLineSpacing;
  code_page_ = 0;
  // Chinese printers start in Chinese character mode; FS . leaves it.
  chinese_ = true;
  tabs_.clear();
  for (int c = 8; c <= 256; c += 8) tabs_.push_back(c);
  bar_height_ = 162;
  bar_module_ = 3;
  bar_hri_ = 0;
  bar_hri_font_ = FontKind::kA;
}

std::vector<Item> Interpreter::Feed(std::span<const std::uint8_t> bytes) {
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  Run(false);
  return std::move(out_);
}

std::vector<Item> Interpreter::Finish() {
  Run(true);
  if (!line_.empty()) FlushLine(0);
  return std::move(out_);
}

void Interpreter::Run(bool final) {
  std::size_t pos = 0;
  while (pos < pending_.size()) {
    std::span<const std::uint8_t> s(pending_.data() + pos, pending_.size() - pos);
    std::size_t used = 0;
    if (One(s, final, &used) == Step::kMore) {
      if (!final && s.size() < kMaxCommand) break;
      // The stream ended (or the printer's buffer is full) inside a command: show what came.
      Unknown(s, s.size(), final ? "truncated" : "too long");
      used = s.size();
    }
    pos += std::max<std::size_t>(used, 1);
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pos));
}

void Interpreter::Emit(Item item) {
  out_.push_back(std::move(item));
}

void Interpreter::Unknown(std::span<const std::uint8_t> bytes, std::size_t n, const char* why) {
  FlushLine(0);
  Emit(paper::Unknown{Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)), why});
}

void Interpreter::Note(const char* name, std::string value, std::span<const std::uint8_t> bytes,
                       std::size_t n) {
  Emit(paper::Note{name, std::move(value),
                   Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n))});
}

int Interpreter::AreaLeft() const {
  return std::clamp(left_margin_, 0, std::max(0, settings_.width_dots - 12));
}

int Interpreter::AreaWidth() const {
  return std::clamp(area_width_, 1, settings_.width_dots - AreaLeft());
}

Interpreter::Step Interpreter::One(std::span<const std::uint8_t> s, bool final, std::size_t* used) {
  *used = 1;
  switch (s[0]) {
    case kLf:
      PrintAndFeed();
      return Step::kDone;
    case kCr:  // with automatic line feed off, CR does nothing
    case kNul:
      return Step::kDone;
    case kHt:
      Tab();
      return Step::kDone;
    case kEsc:
      return Esc(s, used);
    case kGs:
      return Gs(s, used);
    case kFs:
      return Fs(s, used);
    case kUs:
      return Us(s, used);
    case kDle:
      return Dle(s, used);
    default:
      break;
  }
  if (s[0] < 0x20) {
    Unknown(s, 1, "unknown");
    return Step::kDone;
  }
  return Text(s, final, used);
}

Interpreter::Step Interpreter::Text(std::span<const std::uint8_t> s, bool final,
                                    std::size_t* used) {
  const std::uint8_t b = s[0];
  if (chinese_ && IsCjkLead(settings_.cjk, b)) {
    if (s.size() < 2 && !final) return Step::kMore;
    const std::string enc = CjkSetName(settings_.cjk);
    if (s.size() < 2 || s[1] < 0x40) {
      // A lead byte without its second byte: one unreadable character, the next byte read anew.
      Put(kReplacement, Bytes{b}, FontKind::kCjk, enc);
      *used = 1;
      return Step::kDone;
    }
    auto c = CjkChar(settings_.cjk, b, s[1]);
    Put(c.value_or(kReplacement), Bytes{b, s[1]}, FontKind::kCjk, enc);
    *used = 2;
    return Step::kDone;
  }
  std::string name = CodePageName(code_page_);
  Put(CodePageChar(code_page_, b), Bytes{b}, style_.font, b < 0x80 ? "ASCII" : name);
  return Step::kDone;
}

void Interpreter::Put(std::string text, Bytes raw, FontKind font, const std::string& encoding) {
  TextRun g;
  g.text = std::move(text);
  g.raw = std::move(raw);
  g.encoding = encoding;
  g.font = font;
  g.reverse = style_.reverse;
  if (font == FontKind::kCjk) {
    g.cell_w = 24;
    g.cell_h = 24;
    g.wmul = std::max(style_.wmul, style_.cjk_dw ? 2 : 1);
    g.hmul = std::max(style_.hmul, style_.cjk_dh ? 2 : 1);
    g.underline = std::max(style_.underline, style_.cjk_underline);
  } else {
    g.cell_w = font == FontKind::kB ? 9 : 12;
    g.cell_h = font == FontKind::kB ? 17 : 24;
    g.wmul = style_.wmul;
    g.hmul = style_.hmul;
    g.underline = style_.underline;
  }
  g.bold = style_.bold;
  const int w = g.cell_w * g.wmul;
  if (!line_.empty() && x_ + w > AreaWidth()) FlushLine(0);
  if (line_.empty()) line_align_ = align_;
  g.x = x_;
  x_ += w;
  if (!line_.empty()) {
    TextRun& last = line_.back();
    if (last.x + last.Width() == g.x && last.encoding == g.encoding && last.font == g.font &&
        last.wmul == g.wmul && last.hmul == g.hmul && last.bold == g.bold &&
        last.underline == g.underline && last.reverse == g.reverse) {
      last.text += g.text;
      last.raw.insert(last.raw.end(), g.raw.begin(), g.raw.end());
      return;
    }
  }
  line_.push_back(std::move(g));
}

void Interpreter::Tab() {
  const int col_w = (style_.font == FontKind::kB ? 9 : 12) * style_.wmul;
  for (int col : tabs_) {
    const int x = col * col_w;
    if (x > x_) {
      // A tab stop beyond the line is ignored, as the printer does.
      if (x <= AreaWidth()) {
        if (line_.empty()) line_align_ = align_;
        x_ = x;
      }
      return;
    }
  }
}

void Interpreter::FlushLine(int min_advance) {
  if (line_.empty()) return;
  TextLine line;
  int used = 0, tallest = 0;
  for (const TextRun& r : line_) {
    used = std::max(used, r.x + r.Width());
    tallest = std::max(tallest, r.cell_h * r.hmul);
  }
  int offset = 0;
  if (line_align_ == Align::kCenter) offset = (AreaWidth() - used) / 2;
  if (line_align_ == Align::kRight) offset = AreaWidth() - used;
  offset = std::max(0, offset) + AreaLeft();
  for (TextRun& r : line_) r.x += offset;
  line.baseline = tallest;
  line.height = std::max({tallest, line_spacing_, min_advance});
  line.runs = std::move(line_);
  line_.clear();
  x_ = 0;
  Emit(std::move(line));
}

void Interpreter::PrintAndFeed() {
  if (line_.empty()) {
    Emit(paper::Feed{line_spacing_});
    x_ = 0;
    return;
  }
  FlushLine(0);
}

Interpreter::Step Interpreter::Esc(std::span<const std::uint8_t> s, std::size_t* used) {
  if (s.size() < 2) return Step::kMore;
  const std::uint8_t c = s[1];
  auto need = [&](std::size_t n) { return Take(s, n, used); };
  switch (c) {
    case '@':
      *used = 2;
      if (!line_.empty()) {
        // ESC @ clears the print buffer: a line not yet ended never reaches the paper.
        std::string text;
        for (const TextRun& r : line_) text += r.text;
        Note("cleared", text, s, 2);
        line_.clear();
        x_ = 0;
      }
      Reset();
      return Step::kDone;
    case '!': {
      if (!need(3)) return Step::kMore;
      const std::uint8_t n = s[2];
      style_.font = (n & 0x01) ? FontKind::kB : FontKind::kA;
      style_.bold = n & 0x08;
      style_.hmul = (n & 0x10) ? 2 : 1;
      style_.wmul = (n & 0x20) ? 2 : 1;
      style_.underline = (n & 0x80) ? 1 : 0;
      return Step::kDone;
    }
    case 'E':
    case 'G':
      if (!need(3)) return Step::kMore;
      style_.bold = s[2] & 0x01;
      return Step::kDone;
    case '-':
      if (!need(3)) return Step::kMore;
      style_.underline = (s[2] == 1 || s[2] == '1') ? 1 : (s[2] == 2 || s[2] == '2') ? 2 : 0;
      return Step::kDone;
    case 'M':
      if (!need(3)) return Step::kMore;
      style_.font = (s[2] == 1 || s[2] == '1') ? FontKind::kB : FontKind::kA;
      return Step::kDone;
    case 'a':
      if (!need(3)) return Step::kMore;
      align_ = AlignOf(s[2]);
      return Step::kDone;
    case 'd':
      if (!need(3)) return Step::kMore;
      PrintAndFeed();
      if (s[2] > 0) Emit(paper::Feed{s[2] * line_spacing_});
      return Step::kDone;
    case 'J':
      if (!need(3)) return Step::kMore;
      if (line_.empty()) {
        Emit(paper::Feed{s[2]});
      } else {
        FlushLine(s[2]);
      }
      return Step::kDone;
    case '2':
      *used = 2;
      line_spacing_ = kDefaultLineSpacing;
      return Step::kDone;
    case '3':
      if (!need(3)) return Step::kMore;
      line_spacing_ = s[2];
      return Step::kDone;
    case 't':
      if (!need(3)) return Step::kMore;
      if (CodePageName(s[2]).empty()) {
        // A page the printer does not have leaves the current one in force.
        Note("code-page-unknown", std::to_string(s[2]), s, 3);
      } else {
        code_page_ = s[2];
      }
      return Step::kDone;
    case ' ':
    case 'R':
    case '{':
    case 'V':
    case 'U':
    case '=':
    case 'c':
    case 'u':
    case 'r':
      // Character spacing, international set, rotation, unidirectional printing, peripheral
      // select, panel buttons, colour: nothing this paper shows.
      if (c == 'c') {
        if (!need(4)) return Step::kMore;
      } else if (!need(3)) {
        return Step::kMore;
      }
      return Step::kDone;
    case 'D': {
      std::vector<int> tabs;
      std::size_t i = 2;
      for (; i < s.size() && s[i] != 0 && tabs.size() < 32; ++i) {
        if (!tabs.empty() && s[i] <= tabs.back()) break;  // positions must rise; the rest is data
        tabs.push_back(s[i]);
      }
      if (i >= s.size()) return Step::kMore;
      *used = s[i] == 0 ? i + 1 : i;
      tabs_ = std::move(tabs);
      return Step::kDone;
    }
    case 'p':
      if (!need(5)) return Step::kMore;
      FlushLine(0);
      Emit(paper::Pulse{(s[2] & 1) ? 5 : 2, s[3] * 2, s[4] * 2});
      return Step::kDone;
    case 'i':
    case 'm':
      *used = 2;
      FlushLine(0);
      Emit(paper::Cut{c == 'm', 0});
      return Step::kDone;
    case 'v':
      *used = 2;
      Note("status-query", "", s, 2);
      return Step::kDone;
    case '*':
      return BitImage(s, used);
    case kUs: {
      if (s.size() < 3) return Step::kMore;
      if (s[2] == 'U') {
        if (!need(4)) return Step::kMore;
        Note("drawer-mode", std::to_string(s[3]), s, 4);
        return Step::kDone;
      }
      if (s[2] == 0x22 || s[2] == 0x33) {
        if (!need(7)) return Step::kMore;
        char v[32];
        if (s[2] == 0x22) {
          std::snprintf(v, sizeof v, "%u.%u.%u.%u", s[3], s[4], s[5], s[6]);
        } else {
          std::snprintf(v, sizeof v, "%02X:%02X:%02X:%02X", s[3], s[4], s[5], s[6]);
        }
        Note(s[2] == 0x22 ? "set-address" : "set-id", v, s, 7);
        return Step::kDone;
      }
      break;
    }
    default:
      break;
  }
  *used = 2;
  Unknown(s, 2, "unknown");
  return Step::kDone;
}

Interpreter::Step Interpreter::BitImage(std::span<const std::uint8_t> s, std::size_t* used) {
  if (s.size() < 5) return Step::kMore;
  const int m = s[2];
  const int columns = U16(s[3], s[4]);
  const int bytes_per_col = (m == 32 || m == 33) ? 3 : 1;
  if (m != 0 && m != 1 && m != 32 && m != 33) {
    *used = 3;
    Unknown(s, 3, "bad parameter");
    return Step::kDone;
  }
  const std::size_t total = 5 + static_cast<std::size_t>(columns) * bytes_per_col;
  if (s.size() < total) return Step::kMore;
  *used = total;
  FlushLine(0);
  // Columns of 8 or 24 dots, top bit first, turned into rows for the raster form.
  Image img;
  img.width_bytes = (columns + 7) / 8;
  img.rows = bytes_per_col * 8;
  img.xscale = (m == 0 || m == 32) ? 2 : 1;
  img.bits.assign(static_cast<std::size_t>(img.width_bytes) * img.rows, 0);
  for (int x = 0; x < columns; ++x) {
    for (int k = 0; k < bytes_per_col; ++k) {
      const std::uint8_t v = s[5 + static_cast<std::size_t>(x) * bytes_per_col + k];
      for (int bit = 0; bit < 8; ++bit) {
        if (v & (0x80 >> bit)) {
          const int y = k * 8 + bit;
          img.bits[static_cast<std::size_t>(y) * img.width_bytes + x / 8] |=
              static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
      }
    }
  }
  img.align = align_;
  img.left = AreaLeft();
  img.width = AreaWidth();
  Emit(std::move(img));
  return Step::kDone;
}

Interpreter::Step Interpreter::Raster(std::span<const std::uint8_t> s, std::size_t* used) {
  if (s.size() < 8) return Step::kMore;
  const int m = s[3];
  const int xb = U16(s[4], s[5]), rows = U16(s[6], s[7]);
  const std::size_t total = 8 + static_cast<std::size_t>(xb) * rows;
  if ((m > 3 && (m < '0' || m > '3')) || total > kMaxCommand) {
    *used = 8;
    Unknown(s, 8, "bad parameter");
    return Step::kDone;
  }
  if (s.size() < total) return Step::kMore;
  *used = total;
  FlushLine(0);
  Image img;
  img.width_bytes = xb;
  img.rows = rows;
  img.xscale = (m & 1) ? 2 : 1;
  img.yscale = (m & 2) ? 2 : 1;
  img.bits.assign(s.begin() + 8, s.begin() + static_cast<std::ptrdiff_t>(total));
  img.align = align_;
  img.left = AreaLeft();
  img.width = AreaWidth();
  Emit(std::move(img));
  return Step::kDone;
}

Interpreter::Step Interpreter::Gs(std::span<const std::uint8_t> s, std::size_t* used) {
  if (s.size() < 2) return Step::kMore;
  const std::uint8_t c = s[1];
  auto need = [&](std::size_t n) { return Take(s, n, used); };
  switch (c) {
    case '!':
      if (!need(3)) return Step::kMore;
      style_.wmul = ((s[2] >> 4) & 0x07) + 1;
      style_.hmul = (s[2] & 0x07) + 1;
      return Step::kDone;
    case 'B':
      if (!need(3)) return Step::kMore;
      style_.reverse = s[2] & 1;
      return Step::kDone;
    case 'L':
      if (!need(4)) return Step::kMore;
      left_margin_ = U16(s[2], s[3]);
      return Step::kDone;
    case 'W':
      if (!need(4)) return Step::kMore;
      area_width_ = U16(s[2], s[3]);
      return Step::kDone;
    case 'h':
      if (!need(3)) return Step::kMore;
      if (s[2] > 0) bar_height_ = s[2];  // 0 is out of range: the height stays
      return Step::kDone;
    case 'w':
      if (!need(3)) return Step::kMore;
      if (s[2] >= 1 && s[2] <= 6) bar_module_ = s[2];
      return Step::kDone;
    case 'H':
      if (!need(3)) return Step::kMore;
      if (s[2] <= 3 || (s[2] >= '0' && s[2] <= '3')) bar_hri_ = s[2] & 0x03;
      return Step::kDone;
    case 'f':
      if (!need(3)) return Step::kMore;
      bar_hri_font_ = (s[2] & 1) ? FontKind::kB : FontKind::kA;
      return Step::kDone;
    case 'a':
    case 'b':
    case 'I':
    case 'r':
    case 'P':
      // Automatic status back, smoothing, printer ID, status, motion units: nothing on paper.
      if (!need(c == 'P' ? 4 : 3)) return Step::kMore;
      if (c == 'I' || c == 'r') Note("status-query", Hex2(s[2]), s, 3);
      return Step::kDone;
    case 'V': {
      if (s.size() < 3) return Step::kMore;
      const std::uint8_t m = s[2];
      if (m == 0 || m == 1 || m == '0' || m == '1') {
        *used = 3;
        FlushLine(0);
        Emit(paper::Cut{m == 1 || m == '1', 0});
        return Step::kDone;
      }
      if (m == 65 || m == 66) {
        if (!need(4)) return Step::kMore;
        // GS V 65/66 n: feeds to the cutting position (and n dots more) by itself.
        FlushLine(0);
        Emit(paper::Cut{m == 66, s[3]});
        return Step::kDone;
      }
      *used = 3;
      Unknown(s, 3, "bad parameter");
      return Step::kDone;
    }
    case 'k': {
      if (s.size() < 3) return Step::kMore;
      const std::uint8_t m = s[2];
      Bytes data;
      if (m <= 6) {
        std::size_t i = 3;
        while (i < s.size() && s[i] != 0 && i - 3 < kMaxNulTerminated) ++i;
        if (i >= s.size()) return Step::kMore;
        if (s[i] != 0) {
          *used = i;
          Unknown(s, i, "no end");
          return Step::kDone;
        }
        data.assign(s.begin() + 3, s.begin() + static_cast<std::ptrdiff_t>(i));
        *used = i + 1;
      } else {
        if (s.size() < 4) return Step::kMore;
        const std::size_t total = 4 + s[3];
        if (s.size() < total) return Step::kMore;
        *used = total;
        if (m < 65) {
          Unknown(s, total, "unknown symbology");
          return Step::kDone;
        }
        data.assign(s.begin() + 4, s.begin() + static_cast<std::ptrdiff_t>(total));
      }
      std::string name = SymbologyName(m);
      if (name.empty()) {
        Unknown(s, *used, "unknown symbology");
        return Step::kDone;
      }
      FlushLine(0);
      paper::Barcode b;
      b.m = m;
      b.symbology = name;
      b.data = std::move(data);
      b.module = bar_module_;
      b.height = bar_height_;
      b.hri = bar_hri_;
      b.hri_font = bar_hri_font_;
      b.align = align_;
      b.left = AreaLeft();
      b.width = AreaWidth();
      Emit(std::move(b));
      return Step::kDone;
    }
    case 'v':
      if (s.size() < 3) return Step::kMore;
      if (s[2] == '0') return Raster(s, used);
      break;
    case '(':
      return SizedFunction(s, used);
    default:
      break;
  }
  *used = 2;
  Unknown(s, 2, "unknown");
  return Step::kDone;
}

Interpreter::Step Interpreter::Fs(std::span<const std::uint8_t> s, std::size_t* used) {
  if (s.size() < 2) return Step::kMore;
  const std::uint8_t c = s[1];
  auto need = [&](std::size_t n) { return Take(s, n, used); };
  switch (c) {
    case '&':
      *used = 2;
      chinese_ = true;
      return Step::kDone;
    case '.':
      *used = 2;
      chinese_ = false;
      return Step::kDone;
    case '!':
      if (!need(3)) return Step::kMore;
      style_.cjk_dw = s[2] & 0x04;
      style_.cjk_dh = s[2] & 0x08;
      style_.cjk_underline = (s[2] & 0x80) ? 1 : 0;
      return Step::kDone;
    case '-':
      if (!need(3)) return Step::kMore;
      style_.cjk_underline = (s[2] == 1 || s[2] == '1') ? 1 : (s[2] == 2 || s[2] == '2') ? 2 : 0;
      return Step::kDone;
    case 'W':
      if (!need(3)) return Step::kMore;
      style_.cjk_dw = style_.cjk_dh = s[2] & 1;
      return Step::kDone;
    case 'S':
      if (!need(4)) return Step::kMore;
      return Step::kDone;
    case '(':
      return SizedFunction(s, used);
    default:
      break;
  }
  *used = 2;
  Unknown(s, 2, "unknown");
  return Step::kDone;
}

// GS ( and FS ( fn pL pH ...: functions that carry their own length (2D codes, settings); none
// is drawn, so the whole function is shown as one box and nothing of it is read as text.
Interpreter::Step Interpreter::SizedFunction(std::span<const std::uint8_t> s, std::size_t* used) {
  if (s.size() < 5) return Step::kMore;
  const std::size_t total = 5 + U16(s[3], s[4]);
  if (s.size() < total) return Step::kMore;
  *used = total;
  Unknown(s, total, "unknown");
  return Step::kDone;
}

Interpreter::Step Interpreter::Us(std::span<const std::uint8_t> s, std::size_t* used) {
  if (s.size() < 2) return Step::kMore;
  if (s[1] == 0x11) {
    // US DC1 fn: the Bluetooth module's own commands, passed through the printer.
    if (s.size() < 3) return Step::kMore;
    if (s[2] == 0x0A) {
      *used = 3;
      Note("bt-password-query", "", s, 3);
      return Step::kDone;
    }
    if (s[2] == 0x08 || s[2] == 0x09) {
      if (s.size() < 4) return Step::kMore;
      const std::size_t total = 4 + s[3];
      if (s.size() < total) return Step::kMore;
      *used = total;
      std::string text(s.begin() + 4, s.begin() + static_cast<std::ptrdiff_t>(total));
      Note(s[2] == 0x08 ? "bt-name" : "bt-password", std::move(text), s, total);
      return Step::kDone;
    }
  } else if (s[1] == kEsc) {
    if (s.size() < 4) return Step::kMore;
    if (s[2] == kUs && s[3] == 0x03) {
      if (!(s.size() >= 24)) return Step::kMore;
      *used = 24;
      Note("config-preamble", std::string(s.begin() + 8, s.begin() + 24), s, 24);
      return Step::kDone;
    }
    if (s[2] == kUs && s[3] == 0x91) {
      if (s.size() < 7) return Step::kMore;
      char v[32];
      if (s[5] == 'I' && s[6] == 'P') {
        if (s.size() < 11) return Step::kMore;
        *used = 11;
        std::snprintf(v, sizeof v, "%u.%u.%u.%u", s[7], s[8], s[9], s[10]);
        Note("set-address", v, s, 11);
        return Step::kDone;
      }
      if (s[5] == 'I' && s[6] == 'D') {
        if (s.size() < 13) return Step::kMore;
        *used = 13;
        std::snprintf(v, sizeof v, "%02X:%02X:%02X:%02X:%02X:%02X", s[7], s[8], s[9], s[10], s[11],
                      s[12]);
        Note("set-id", v, s, 13);
        return Step::kDone;
      }
    }
  }
  *used = 1;
  Unknown(s, 1, "unknown");
  return Step::kDone;
}

Interpreter::Step Interpreter::Dle(std::span<const std::uint8_t> s, std::size_t* used) {
  if (s.size() < 2) return Step::kMore;
  if (s[1] == 0x04 || s[1] == 0x05) {
    if (s.size() < 3) return Step::kMore;
    *used = 3;
    Note("status-query", Hex2(s[2]), s, 3);
    return Step::kDone;
  }
  if (s[1] == 0x14) {
    if (s.size() < 5) return Step::kMore;
    *used = 5;
    if (s[2] == 1) {
      FlushLine(0);
      Emit(paper::Pulse{(s[3] & 1) ? 5 : 2, s[4] * 100, s[4] * 100});
    }
    return Step::kDone;
  }
  *used = 1;
  Unknown(s, 1, "unknown");
  return Step::kDone;
}

}  // namespace paper
