/*
 * Turns a stream of ESC/POS bytes into a list of paper items: text lines, pictures, bar codes,
 * feeds, cuts and notes. FeedInto joins new bytes to the tail an earlier call left, Run walks them
 * command by command, and One picks the handler by the first byte. A handler reports the bytes it
 * took through `used`, or returns kMore; the command is then read again from its first byte, so
 * lengths are checked before state changes. Characters gather as runs in line_ until FlushLine
 * turns them into a TextLine. Items leave through Emit, which in page mode collects the printable
 * ones in page_ until PrintPage puts the page out.
 */
#include "tools/printer-sim/paper/escpos_interpreter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tools/printer-sim/paper/escpos_bytes.h"

namespace paper {

using namespace escpos;

namespace {

constexpr std::uint8_t kNul = 0x00, kHt = 0x09, kLf = 0x0A, kFf = 0x0C, kCr = 0x0D, kDle = 0x10,
                       kCan = 0x18, kEsc = 0x1B, kFs = 0x1C, kGs = 0x1D, kUs = 0x1F;
// Encoding name of runs made of bytes below 80. PlainText compares against it to decide whether
// such a run can be joined or renamed to the code page.
const std::string kAscii = "ASCII";
// The page area of page mode until ESC W sets one: the head's width, about 20 cm long.
constexpr int kDefaultPageHeight = 1662;
// U+FFFD in UTF-8, put where a double-byte character cannot be decoded.
constexpr const char* kReplacement = "\xEF\xBF\xBD";
constexpr int kDefaultLineSpacing = 30;
// Most data bytes GS k form 1 may carry before its NUL. Without a cap, a missing NUL would make
// the command swallow whatever follows it.
constexpr std::size_t kMaxNulTerminated = 255;

// Takes the binary value and the ASCII digit alike. Any other value means left, so a bad ESC a
// moves text back to the left rather than being reported.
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
  // Empty rather than null: GS k builds a std::string from the result and tests it with empty().
  return "";
}

// Tells whether text can go on in the same run. Position, text and encoding are left out; the
// callers judge x_ and encoding themselves. A run that carries a glyph matches nothing, not even
// an equal one, because a run has room for one glyph.
bool SameStyle(const TextRun& a, const TextRun& b) {
  return a.font == b.font && a.wmul == b.wmul && a.hmul == b.hmul && a.bold == b.bold &&
         a.underline == b.underline && a.reverse == b.reverse &&
         a.double_strike == b.double_strike && a.upside_down == b.upside_down &&
         a.rotated == b.rotated && a.spacing == b.spacing && a.cell_w == b.cell_w &&
         a.cell_h == b.cell_h && a.glyph.empty() && b.glyph.empty();
}

// Only the lowest bit counts, so 0 and 1 work as well as the digits '0' (30) and '1' (31).
bool IsOn(std::uint8_t n) {
  return n & 1;
}

}  // namespace

// Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped. Two characters of
// a 12-dot cell with no spacing at double width give 2 * 12 * 2 = 48 dots, even if one of them
// takes two bytes.
int TextRun::Width() const {
  std::size_t cells = 0;
  for (unsigned char c : text) cells += (c & 0xC0) != 0x80;
  return static_cast<int>(cells) * (cell_w + spacing) * wmul;
}

// Whatever is not a note counts as printed, which includes feeds, cuts and pulses.
bool IsPrinted(const Item& item) {
  return !std::holds_alternative<paper::Note>(item);
}

// A new interpreter starts in the state ESC @ gives. Reset reads settings_, so that member has to
// be set first.
Interpreter::Interpreter(PrinterSettings settings) : settings_(settings) {
  Reset();
}

// Puts style, area, page, code page, tabs, symbols and bar code settings back to their defaults.
// The line being built, unread bytes and downloaded_ are not touched: ESC @ drops a begun line
// itself before it calls this.
void Interpreter::Reset() {
  style_ = Style{};
  align_ = Align::kLeft;
  left_margin_ = 0;
  area_width_ = settings_.width_dots;
  line_spacing_ = kDefaultLineSpacing;
  code_page_ = 0;
  // ESC @ starts most jobs: the first page's name, table and the tab stops are looked up once.
  static const std::string kPage0Name = CodePageName(0);
  static const PageChars* const kPage0 = CodePageTable(0);
  page_name_ = kPage0Name;
  page_chars_ = kPage0;
  intl_ = 0;
  user_glyphs_[0].clear();
  user_glyphs_[1].clear();
  user_columns_[0].clear();
  user_columns_[1].clear();
  symbols_.clear();
  buffer_graphics_.reset();
  page_mode_ = false;
  page_ = Page{};
  // Page{} alone does not give the default area; width and height must be filled in again after
  // it.
  page_.width = settings_.width_dots;
  page_.height = kDefaultPageHeight;
  page_y_ = 0;
  // Chinese printers start in Chinese character mode; FS . leaves it.
  chinese_ = true;
  // Default stops at columns 8, 16 ... 256, which makes 32, as many as ESC D accepts. Built once
  // and copied at each reset.
  static const std::vector<int> kTabs = [] {
    std::vector<int> t;
    for (int c = 8; c <= 256; c += 8) t.push_back(c);
    return t;
  }();
  tabs_ = kTabs;
  bar_height_ = 162;
  bar_module_ = 3;
  bar_hri_ = 0;
  bar_hri_font_ = FontKind::kA;
}

std::vector<Item> Interpreter::Feed(std::span<const std::uint8_t> bytes) {
  std::vector<Item> out;
  FeedInto(bytes, out);
  return out;
}

// `out` is input as well as output: its old items are harvested for their run lists and then
// discarded, so the caller must be done with them. On return it holds just the items of this call.
// A line not yet ended stays in line_ and comes out with a later call.
void Interpreter::FeedInto(std::span<const std::uint8_t> bytes, std::vector<Item>& out) {
  // The lines printed from out last time leave their run lists behind, emptied, for the next
  // lines: a line's list is the one block of a line the allocator cannot hand out quickly.
  // Their runs stay in them, with the room of their text and bytes.
  for (Item& item : out) {
    if (spare_runs_.size() >= kSpareRuns) break;
    // A list without storage would save no allocation, so it is not kept.
    if (auto* l = std::get_if<TextLine>(&item); l && l->runs.capacity() > 0) {
      spare_runs_.push_back(std::move(l->runs));
    }
  }
  out.clear();
  // The caller's emptied vector, with the capacity it has grown, serves as out_ during the run;
  // the swap at the end hands it back filled.
  out_.swap(out);
  // A rough guess to save regrowth: a read of 4096 bytes reserves 4096 / 32 + 1 = 129 items.
  out_.reserve(bytes.size() / 32 + 1);
  if (pending_.empty()) {
    // Most reads start on a command boundary: read them where they are, keep only the tail of
    // a command they cut.
    const std::size_t used = Run(bytes, false);
    // What Run did not take is the start of a cut command; it is copied because the caller's bytes
    // need not outlive this call.
    pending_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(used), bytes.end());
  } else {
    // The cut command is tried again from its first byte with the new bytes behind it. One that
    // spans many reads therefore has its header checked on each of them.
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    const std::size_t used = Run(pending_, false);
    // Erased after Run has returned, since the handlers read through spans that point into
    // pending_.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
  }
  out_.swap(out);
}

// Ends the stream: with `final` set Run leaves nothing unread, so pending_ can be dropped. The
// open line is flushed before the page is looked at, because in page mode that line becomes one
// more part and has to be counted.
std::vector<Item> Interpreter::Finish() {
  Run(pending_, true);
  pending_.clear();
  if (!line_.empty()) FlushLine(0);
  if (page_mode_ && !page_.parts.empty()) {
    // A page never ended by FF stays in the printer's buffer; the log says what was not printed.
    Emit(paper::Note{"page-not-printed", std::to_string(page_.parts.size()), {}, {}});
  }
  // out_ is a member, so without the move the whole list would be copied.
  return std::move(out_);
}

// Returns how many bytes were taken. The rest is the beginning of an unfinished command, which the
// caller keeps. With `final` set the return value is the full size.
std::size_t Interpreter::Run(std::span<const std::uint8_t> data, bool final) {
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::span<const std::uint8_t> s = data.subspan(pos);
    std::size_t used = 0;
    if (One(s, final, &used) == Step::kMore) {
      // An unfinished command waits for more bytes only while it is shorter than kMaxCommand; this
      // bounds what pending_ can grow to. Past that, everything held is shown as one unknown item
      // and skipped.
      if (!final && s.size() < kMaxCommand) break;
      // The stream ended (or the printer's buffer is full) inside a command: show what came.
      Unknown(s, s.size(), final ? "truncated" : "too long");
      used = s.size();
    }
    // At least one byte is taken each round, so a handler that reports 0 cannot make the loop
    // spin.
    pos += std::max<std::size_t>(used, 1);
  }
  return pos;
}

void Interpreter::Emit(Item item) {
  if (page_mode_) {
    // In page mode lines, codes and pictures are placed in the page, printed at FF.
    if (auto* l = std::get_if<TextLine>(&item)) {
      // The height is taken before the item is moved into the part, and page_y_ is raised after
      // it, so that the part gets the position above it.
      const int h = l->height;
      page_.parts.push_back({0, page_y_, std::move(*l)});
      page_y_ += h;
      return;
    }
    if (auto* b = std::get_if<Barcode>(&item)) {
      // Each of the two low bits of hri stands for a row of readable text and adds 26 dots: height
      // 162 with hri 3 takes 162 + 26 + 26 = 214.
      const int h = b->height + ((b->hri & 1) ? 26 : 0) + ((b->hri & 2) ? 26 : 0);
      page_.parts.push_back({0, page_y_, std::move(*b)});
      page_y_ += h;
      return;
    }
    if (auto* im = std::get_if<Image>(&item)) {
      const int h = im->rows * im->yscale;
      page_.parts.push_back({0, page_y_, std::move(*im)});
      page_y_ += h;
      return;
    }
    if (auto* c = std::get_if<Code2D>(&item)) {
      // Unlike the other parts, a 2D code leaves page_y_ where it is, so what follows starts at
      // the same height unless the host moves down.
      page_.parts.push_back({0, page_y_, std::move(*c)});
      return;
    }
    if (auto* f = std::get_if<paper::Feed>(&item)) {
      page_y_ += f->dots;
      return;
    }
  }
  out_.push_back(std::move(item));
}

// Prints the page and leaves page mode on; the FF case turns it off itself. With `keep` the parts
// and page_y_ stay, so the same page can be printed again and later lines go below the old ones.
void Interpreter::PrintPage(bool keep) {
  // Must run while page_mode_ is still set: the open line then becomes the last part of this page.
  // With the mode off it would be printed as an ordinary line ahead of the page.
  FlushLine(0);
  page_mode_ = false;
  // Passes a copy, because page_ is needed again: its area and direction outlast the print, and
  // with `keep` its parts do too.
  Emit(page_);
  page_mode_ = true;
  if (!keep) {
    page_.parts.clear();
    page_y_ = 0;
  }
}

// Shows the first n bytes as a box with the reason. n must not exceed the size of `bytes`. The
// open line is flushed first so that the box comes after the text sent before it.
void Interpreter::Unknown(std::span<const std::uint8_t> bytes, std::size_t n, const char* why) {
  FlushLine(0);
  // Inside the class the plain name Unknown means the method, hence paper:: for the item. The same
  // holds for Note and Feed.
  Emit(paper::Unknown{Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)), why});
}

// Records something that leaves no mark on paper. The open line is not flushed, so a note sent in
// the middle of a line stands before that line in the list. `answer` holds reply bytes for queries
// that have them.
void Interpreter::Note(const char* name, std::string value, std::span<const std::uint8_t> bytes,
                       std::size_t n, Bytes answer) {
  Emit(paper::Note{name, std::move(value),
                   Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)),
                   std::move(answer)});
}

// Reads one command or one stretch of text from the front of s, which must not be empty. `used`
// starts at 1, which suits the one-byte commands; longer ones set it themselves.
Interpreter::Step Interpreter::One(std::span<const std::uint8_t> s, bool final, std::size_t* used) {
  *used = 1;
  // Asked before the switch, because the replies 06, 15 and 18 would otherwise be taken as control
  // bytes, and 18 in page mode would wipe the page. KeyListReply clears the flag, so this applies
  // to the one byte after a block.
  if (key_wait_ && KeyListReply(s, used)) return Step::kDone;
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
    case kFf:
      // FF has a meaning in page mode alone: it prints the page, empties it and goes back to
      // standard mode. Elsewhere it ends as an ignored control byte below.
      if (page_mode_) {
        PrintPage(false);
        page_mode_ = false;
        return Step::kDone;
      }
      break;
    case kCan:
      // CAN empties the page and the open line but stays in page mode.
      if (page_mode_) {
        DropLine();
        page_.parts.clear();
        page_y_ = 0;
        return Step::kDone;
      }
      break;
    default:
      break;
  }
  // Control bytes that no case returned for arrive here by their break, so Text gets nothing below
  // 20.
  if (s[0] < 0x20) {
    // A control byte the printer has no use for: it moves nothing and prints nothing.
    Note("ignored-control", Hex2(s[0]), s, 1);
    return Step::kDone;
  }
  return Text(s, final, used);
}

Interpreter::Step Interpreter::Text(std::span<const std::uint8_t> s, bool final,
                                    std::size_t* used) {
  const std::uint8_t b = s[0];
  // Double-byte characters come first: in Chinese mode a lead byte is one of 80-FF and would
  // otherwise be read from the code page.
  if (chinese_ && IsCjkLead(settings_.cjk, b)) {
    // The pair may be split between two reads. At the end of the stream there is nothing to wait
    // for, and the lone byte is shown as unreadable.
    if (s.size() < 2 && !final) return Step::kMore;
    static const std::string kGbkName = CjkSetName(CjkSet::kGbk);
    static const std::string kBig5Name = CjkSetName(CjkSet::kBig5);
    const std::string& enc = settings_.cjk == CjkSet::kBig5 ? kBig5Name : kGbkName;
    // Leaving a low second byte unread keeps commands intact: after a stray lead byte, 0A still
    // ends the line instead of vanishing into the character.
    if (s.size() < 2 || s[1] < 0x40) {
      // A lead byte without its second byte: one unreadable character, the next byte read anew.
      Put(kReplacement, s.first(1), FontKind::kCjk, enc);
      *used = 1;
      return Step::kDone;
    }
    // A valid-looking pair with no character still takes both bytes and one cell, so the layout of
    // the rest of the line does not shift.
    const auto c = CjkChar(settings_.cjk, b, s[1]);
    Put(c ? std::string_view(*c) : std::string_view(kReplacement), s.first(2), FontKind::kCjk, enc);
    *used = 2;
    return Step::kDone;
  }
  // Slot 1 is font B, slot 0 is shared by A and C. UserChars stores by the same rule, and the two
  // must agree.
  const int font_slot = style_.font == FontKind::kB ? 1 : 0;
  auto user_glyph = [&](std::uint8_t c) {
    return style_.user_chars && c < 0x7F && user_glyphs_[font_slot].count(c) > 0;
  };
  if (user_glyph(b)) {
    // A user-defined character gets a run of its own, holding its glyph, and so bypasses RunFor.
    // It wraps, advances x_ and notes the line's alignment just as Put does.
    TextRun g = Styled(style_.font);
    g.text = std::string(1, static_cast<char>(b));
    g.raw = Bytes{b};
    g.encoding = "USER";
    g.glyph = user_glyphs_[font_slot][b];
    g.glyph_columns = user_columns_[font_slot][b];
    const int w = (g.cell_w + g.spacing) * g.wmul;
    if (!line_.empty() && x_ + w > AreaWidth()) FlushLine(0);
    // Alignment is fixed by the first thing put in a line. An ESC a sent in mid-line therefore
    // counts from the next line on.
    if (line_.empty()) line_align_ = align_;
    g.x = x_;
    x_ += w;
    // Remembers where the last run ended. If a tab or ESC $ moves x_ afterwards, the two differ
    // and the next text starts a new run at the new place.
    last_end_ = x_;
    line_used_ = std::max(line_used_, x_);
    line_.Add(std::move(g));
    return Step::kDone;
  }
  // The longest run of characters of one kind (ASCII, or bytes 80-FF of the page) is laid out in
  // one go: text is most of every job.
  const bool high = b >= 0x80;
  std::size_t n = 1;
  // Without user-defined characters nothing in 20-7F needs a closer look, so the plain byte scan
  // is enough.
  if (!high && !style_.user_chars) {
    // Eight bytes at a time while none is a control byte or 80-FF: a byte below 20 borrows
    // into its own top bit, one above 7F has it set. A borrow into the next byte only ends the
    // fast part early.
    while (n + 8 <= s.size()) {
      // memcpy because the address may not be aligned for an 8-byte read. The test gives the same
      // result on either byte order.
      std::uint64_t w;
      std::memcpy(&w, s.data() + n, 8);
      // For 41 the difference is 21, with the top bit clear, so it passes. For 0A it is EA, top
      // bit set, and the loop stops. For 80 the difference is 60, which is why w itself is also in
      // the test.
      if ((w | (w - 0x2020202020202020ull)) & 0x8080808080808080ull) break;
      n += 8;
    }
    while (n < s.size() && s[n] >= 0x20 && s[n] < 0x80) ++n;
  } else {
    while (n < s.size()) {
      const std::uint8_t c = s[n];
      // The stretch ends where the next byte needs other handling: a control byte, a change
      // between the low and high half, a lead byte or a defined character.
      if (c < 0x20 || (c >= 0x80) != high || (chinese_ && IsCjkLead(settings_.cjk, c)) ||
          user_glyph(c))
        break;
      ++n;
    }
  }
  PlainText(s, n);
  *used = n;
  return Step::kDone;
}

// Builds an empty run that carries the style in force; position, text and encoding are for the
// caller to fill in.
TextRun Interpreter::Styled(FontKind font) const {
  TextRun g;
  g.font = font;
  g.reverse = style_.reverse;
  g.bold = style_.bold;
  g.double_strike = style_.double_strike;
  g.upside_down = style_.upside_down;
  g.rotated = style_.rotated;
  if (font == FontKind::kCjk) {
    g.cell_w = 24;
    g.cell_h = 24;
    // The larger of the two widths counts, not their product: double width from GS ! together with
    // FS ! gives 2, not 4. Height and underline follow the same rule.
    g.wmul = std::max(style_.wmul, style_.cjk_dw ? 2 : 1);
    g.hmul = std::max(style_.hmul, style_.cjk_dh ? 2 : 1);
    g.underline = std::max(style_.underline, style_.cjk_underline);
  } else {
    g.cell_w = font == FontKind::kA ? 12 : 9;
    // Font C has the narrow 9-dot cell of B but the full height of 24.
    g.cell_h = font == FontKind::kB ? 17 : 24;
    g.wmul = style_.wmul;
    g.hmul = style_.hmul;
    g.underline = style_.underline;
    g.spacing = style_.spacing;
  }
  return g;
}

// Gives the run that the next characters belong to: the last one if they follow it directly in the
// same style and encoding, otherwise a new one at x_. The reference points into line_, so it must
// not be held across a flush or another added run.
TextRun& Interpreter::RunFor(const TextRun& style, const std::string& encoding, int) {
  if (!line_.empty()) {
    TextRun& last = line_.back();
    if (x_ == last_end_ && last.encoding == encoding && SameStyle(last, style)) {
      return last;
    }
  }
  if (line_.empty()) line_align_ = align_;
  // The style's text and bytes are empty: assigned over an old run, they keep its room.
  TextRun& r = line_.Add(style);
  r.x = x_;
  r.encoding = encoding;
  return r;
}

// Lays out n bytes that are all below 80 or all 80-FF, as Text ensures, and wraps them at the
// area's width. In an area of 576 dots, 100 characters 12 dots wide give lines of 48, 48 and 4. A
// full line is flushed when the next character comes, so a LF right after 48 characters adds no
// empty line.
void Interpreter::PlainText(std::span<const std::uint8_t> s, std::size_t n) {
  const bool high = s[0] >= 0x80;
  const TextRun& style = StyledNow(style_.font);
  const int w = (style.cell_w + style.spacing) * style.wmul;
  const std::string& encoding = high ? page_name_ : kAscii;
  const bool intl = !high && IntlChanges(intl_);
  std::size_t i = 0;
  while (i < n) {
    int room = (AreaWidth() - x_) / w;
    if (room <= 0) {
      if (!line_.empty()) {
        FlushLine(0);
        // Goes round again to work out the room anew, now with x_ at 0.
        continue;
      }
      room = 1;  // a character wider than the whole area is printed alone
    }
    const std::size_t k = std::min(n - i, static_cast<std::size_t>(room));
    // ASCII is the same in every page: bytes 80-FF join an ASCII run of the line, which is then
    // read in the page, and ASCII joins a run of the page in force.
    TextRun* joined = nullptr;
    if (!line_.empty() && x_ == last_end_ && SameStyle(line_.back(), style)) {
      TextRun& last = line_.back();
      // A run from an earlier code page has another name and is not joined after ESC t, so each
      // run's raw bytes can be read with one encoding.
      if (last.encoding == page_name_ || (!high && last.encoding == kAscii)) {
        joined = &last;
      } else if (high && last.encoding == kAscii) {
        last.encoding = page_name_;
        joined = &last;
      }
    }
    TextRun& r = joined ? *joined : RunFor(style, encoding, w);
    const std::uint8_t* p = s.data() + i;
    if (high) {
      // The table begins with the character for byte 80, hence the offset; a low byte here would
      // index far outside it.
      for (std::size_t j = 0; j < k; ++j) r.text += (*page_chars_)[p[j] - 0x80u];
    } else if (intl) {
      // The text gets the national character, while raw below keeps the byte as it was sent.
      for (std::size_t j = 0; j < k; ++j) r.text += IntlChar(intl_, p[j]);
    } else {
      r.text.append(reinterpret_cast<const char*>(p), k);
    }
    r.raw.insert(r.raw.end(), p, p + k);
    x_ += static_cast<int>(k) * w;
    last_end_ = x_;
    line_used_ = std::max(line_used_, x_);
    i += k;
  }
}

// Keeps two ready-made runs, one for CJK and one for the other fonts. The second is checked
// against style_ and not against `font`, so callers must pass style_.font or kCjk. It also relies
// on Style's comparison covering whatever Styled reads.
const TextRun& Interpreter::StyledNow(FontKind font) {
  // A run's style is made once per change of style, not once per character or run.
  const int k = font == FontKind::kCjk ? 1 : 0;
  if (!styled_for_[k] || !(*styled_for_[k] == style_)) {
    styled_[k] = Styled(font);
    styled_for_[k] = style_;
  }
  return styled_[k];
}

// Adds one character of one cell, whatever the length of its text. One that does not fit moves
// whole to the next line: at x_ 564 in an area of 576, a 24-dot character would end at 588, so the
// line is flushed and it starts at 0. On an empty line it is placed even if too wide.
void Interpreter::Put(std::string_view text, std::span<const std::uint8_t> raw, FontKind font,
                      const std::string& encoding) {
  const TextRun& style = StyledNow(font);
  const int w = (style.cell_w + style.spacing) * style.wmul;
  if (!line_.empty() && x_ + w > AreaWidth()) FlushLine(0);
  TextRun& r = RunFor(style, encoding, w);
  r.text += text;
  r.raw.insert(r.raw.end(), raw.begin(), raw.end());
  x_ += w;
  last_end_ = x_;
  line_used_ = std::max(line_used_, x_);
}

// Tab stops are columns, turned into dots with the character width in force: stop 8 is at 96 in
// font A and at 192 when that is doubled. The first stop right of x_ decides; with none left,
// nothing moves.
void Interpreter::Tab() {
  const int col_w = ((style_.font == FontKind::kA ? 12 : 9) + style_.spacing) * style_.wmul;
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

// Ends the line and resets the position for the next one. An empty line is left alone, so handlers
// can call this without asking first. min_advance is a lower limit for the height, not an addition
// to it.
void Interpreter::FlushLine(int min_advance) {
  if (line_.empty()) return;
  TextLine line;
  const int used = line_used_;
  int tallest = 0;
  for (const TextRun& r : line_) tallest = std::max(tallest, r.cell_h * r.hmul);
  int offset = 0;
  // With 240 dots used in an area of 576, centring gives (576 - 240) / 2 = 168 and right alignment
  // 336. A line wider than the area would give a negative offset, which is raised to 0 below.
  if (line_align_ == Align::kCenter) offset = (AreaWidth() - used) / 2;
  if (line_align_ == Align::kRight) offset = AreaWidth() - used;
  offset = std::max(0, offset) + AreaLeft();
  for (TextRun& r : line_) r.x += offset;
  line.baseline = tallest;
  // Characters 24 dots high with a line spacing of 30 give a height of 30; at double height they
  // are 48 and decide the height themselves.
  line.height = std::max({tallest, line_spacing_, min_advance});
  line.runs = line_.Take();
  // Take has carried the run list off with the line; a spare list from an earlier line replaces it
  // without a new allocation.
  if (!spare_runs_.empty()) {
    line_.Adopt(std::move(spare_runs_.back()));
    spare_runs_.pop_back();
  }
  x_ = 0;
  line_used_ = 0;
  // x_ is not negative, so -1 matches no position and the next text cannot be taken as a
  // continuation.
  last_end_ = -1;
  if (page_mode_) {
    Emit(std::move(line));
  } else {
    out_.emplace_back(std::move(line));  // made in place: most items of a job are lines
  }
}

// Resets the same fields as FlushLine, but the text is thrown away instead of printed.
void Interpreter::DropLine() {
  line_.clear();
  x_ = 0;
  line_used_ = 0;
  last_end_ = -1;
}

// With text in the line its height already contains the line spacing, so a separate feed is
// emitted only for an empty one.
void Interpreter::PrintAndFeed() {
  if (line_.empty()) {
    Emit(paper::Feed{line_spacing_});
    // ESC $ or a tab may have moved x_ with nothing printed after it; LF still returns to the left
    // edge.
    x_ = 0;
    return;
  }
  FlushLine(0);
}

// Handles the commands that start with ESC. Values out of range are mostly ignored or read as
// "off".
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
        DropLine();
      }
      // Comes after the note and DropLine, which need the old line. Reset itself would leave that
      // line in place.
      Reset();
      return Step::kDone;
    case '!': {
      if (!need(3)) return Step::kMore;
      const std::uint8_t n = s[2];
      // One byte replaces font, bold, both sizes and underline together, so sizes set by GS ! are
      // lost. 38 means bold (08), double height (10) and double width (20), in font A with no
      // underline.
      style_.font = (n & 0x01) ? FontKind::kB : FontKind::kA;
      style_.bold = n & 0x08;
      style_.hmul = (n & 0x10) ? 2 : 1;
      style_.wmul = (n & 0x20) ? 2 : 1;
      style_.underline = (n & 0x80) ? 1 : 0;
      return Step::kDone;
    }
    case 'E':
      if (!need(3)) return Step::kMore;
      style_.bold = IsOn(s[2]);
      return Step::kDone;
    case 'G':
      if (!need(3)) return Step::kMore;
      style_.double_strike = IsOn(s[2]);
      return Step::kDone;
    case '-':
      if (!need(3)) return Step::kMore;
      style_.underline = (s[2] == 1 || s[2] == '1') ? 1 : (s[2] == 2 || s[2] == '2') ? 2 : 0;
      return Step::kDone;
    case 'M':
      if (!need(3)) return Step::kMore;
      if (s[2] == 1 || s[2] == '1') {
        style_.font = FontKind::kB;
      } else if (s[2] == 2 || s[2] == '2') {
        style_.font = FontKind::kC;
      } else {
        style_.font = FontKind::kA;
      }
      return Step::kDone;
    case ' ':
      if (!need(3)) return Step::kMore;
      style_.spacing = s[2];
      return Step::kDone;
    case 'R':
      if (!need(3)) return Step::kMore;
      if (s[2] > 15) {
        Note("intl-set-unknown", std::to_string(s[2]), s, 3);
      } else {
        intl_ = s[2];
      }
      return Step::kDone;
    case '{':
      if (!need(3)) return Step::kMore;
      style_.upside_down = IsOn(s[2]);
      return Step::kDone;
    case 'V':
      if (!need(3)) return Step::kMore;
      style_.rotated = s[2] == 1 || s[2] == '1' || s[2] == 2 || s[2] == '2';
      return Step::kDone;
    case '%':
      if (!need(3)) return Step::kMore;
      style_.user_chars = IsOn(s[2]);
      return Step::kDone;
    case '?':
      if (!need(3)) return Step::kMore;
      // The command has no font parameter; the character is forgotten in both slots.
      for (int f = 0; f < 2; ++f) {
        user_glyphs_[f].erase(s[2]);
        user_columns_[f].erase(s[2]);
      }
      return Step::kDone;
    case '&':
      return UserChars(s, used);
    case '(': {
      // ESC ( A pL pH ...: the buzzer; sounds, prints nothing. Others of the form are shown.
      if (s.size() < 5) return Step::kMore;
      // The length counts what follows the five header bytes: pL 2 and pH 0 make 7 bytes in all.
      const std::size_t total = 5 + U16(s[3], s[4]);
      if (s.size() < total) return Step::kMore;
      *used = total;
      if (s[2] == 'A') {
        Note("beeper", "", s, total);
      } else {
        Unknown(s, total, "unknown");
      }
      return Step::kDone;
    }
    case '$': {
      if (!need(4)) return Step::kMore;
      const int x = U16(s[2], s[3]);
      // A position beyond the area is ignored, as the printer does.
      if (x <= AreaWidth()) {
        if (line_.empty()) line_align_ = align_;
        x_ = x;
      }
      return Step::kDone;
    }
    case '\\': {
      if (!need(4)) return Step::kMore;
      // The distance is signed: F6 FF is FFF6, which is -10. A move that would leave the area on
      // either side is ignored.
      const int x = x_ + static_cast<std::int16_t>(U16(s[2], s[3]));
      if (x >= 0 && x <= AreaWidth()) {
        if (line_.empty()) line_align_ = align_;
        x_ = x;
      }
      return Step::kDone;
    }
    case 'L':
    case 'S':
    case 'W':
    case 'T':
    case kFf:
      return PageMode(c, s, used);
    case 'a':
      if (!need(3)) return Step::kMore;
      align_ = AlignOf(s[2]);
      return Step::kDone;
    case 'd':
      if (!need(3)) return Step::kMore;
      // The line in the buffer is printed, then n lines fed; with nothing in it only the n lines.
      FlushLine(0);
      if (s[2] > 0) Emit(paper::Feed{s[2] * line_spacing_});
      return Step::kDone;
    case 'J':
      if (!need(3)) return Step::kMore;
      // With text in the line, n is the least height of that line: ESC J 10 at a spacing of 30
      // still advances 30, and ESC J 50 advances 50. On an empty line exactly n dots are fed.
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
      // 0 is accepted; the tallest character then decides the height of a line.
      line_spacing_ = s[2];
      return Step::kDone;
    case 't':
      if (!need(3)) return Step::kMore;
      if (const PageChars* t = CodePageTable(s[2])) {
        // Number, name and table change together, since PlainText uses the name and table as a
        // pair. Text already in the line was decoded when it came and stays as it is.
        code_page_ = s[2];
        page_name_ = CodePageName(s[2]);
        page_chars_ = t;
      } else {
        // A page the printer does not have leaves the current one in force.
        Note("code-page-unknown", std::to_string(s[2]), s, 3);
      }
      return Step::kDone;
    case 'U':
    case '=':
    case 'c':
    case 'u':
    case 'r':
      // Unidirectional printing, peripheral select, panel buttons, colour: nothing this paper
      // shows.
      if (c == 'c') {
        if (!need(4)) return Step::kMore;
      } else if (!need(3)) {
        return Step::kMore;
      }
      return Step::kDone;
    case 'D': {
      std::vector<int> tabs;
      std::size_t i = 2;
      // Ends at the NUL, after 32 stops, or at a value that does not rise. The stops are gathered
      // apart from tabs_, so a list cut by a read changes nothing yet. An immediate NUL clears the
      // stops.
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
      // Bit 0 picks connector pin 5 or 2, and the two times come in steps of 2 ms: 25 means 50 ms.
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
  // The length of an unknown command cannot be known, so just two bytes are shown and whatever
  // follows is read as commands or text.
  Unknown(s, 2, "unknown");
  return Step::kDone;
}

// ESC *: m picks 8 dots (0, 1) or 24 dots (32, 33) per column. 100 columns at m 33 take 5 + 100 *
// 3 = 305 bytes. A wrong m ends the command after 3 bytes, because the data size depends on it.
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
  // Modes 0 and 32 are the coarse ones, shown by doubling each dot sideways.
  img.xscale = (m == 0 || m == 32) ? 2 : 1;
  img.bits.assign(static_cast<std::size_t>(img.width_bytes) * img.rows, 0);
  for (int x = 0; x < columns; ++x) {
    for (int k = 0; k < bytes_per_col; ++k) {
      const std::uint8_t v = s[5 + static_cast<std::size_t>(x) * bytes_per_col + k];
      for (int bit = 0; bit < 8; ++bit) {
        if (v & (0x80 >> bit)) {
          const int y = k * 8 + bit;
          // Column x becomes a bit within row y. For x 10, second byte (k 1) and bit 2, y is 10;
          // the bit goes into byte 1 of that row with mask 80 >> 2 = 20.
          img.bits[static_cast<std::size_t>(y) * img.width_bytes + x / 8] |=
              static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
      }
    }
  }
  img.source = "ESC *";
  PrintImage(std::move(img));
  return Step::kDone;
}

// Placement comes from the settings at the time of printing. A stored picture therefore follows
// the alignment and margins in force now, not those at its definition.
void Interpreter::PrintImage(Image img) {
  FlushLine(0);
  img.align = align_;
  img.left = AreaLeft();
  img.width = AreaWidth();
  Emit(std::move(img));
}

// GS v 0: the data is already in rows of xb bytes and is copied as it stands.
Interpreter::Step Interpreter::Raster(std::span<const std::uint8_t> s, std::size_t* used) {
  if (s.size() < 8) return Step::kMore;
  const int m = s[3];
  const int xb = U16(s[4], s[5]), rows = U16(s[6], s[7]);
  const std::size_t total = 8 + static_cast<std::size_t>(xb) * rows;
  // Checked before waiting for the data: sizes up to FFFF by FFFF can be announced, and the
  // interpreter would otherwise collect bytes for a picture that cannot be held.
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
  // Bit 0 doubles the width and bit 1 the height, so 3 does both. The digits '0'-'3' have the same
  // low bits as 0-3.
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
      // The upper half byte is the width and the lower the height, each stored as the factor less
      // one: 10 gives double width at single height, 77 gives 8 by 8.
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
      // The mask turns '0'-'3' into 0-3. The test before it keeps other values from being cut down
      // to something that looks valid.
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
        // The second field is the extra feed before the cut; the forms without n pass 0.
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
      // Values 0-6 end with a NUL. Everything above is read by the count byte, even if the
      // symbology is unknown, so that its data is skipped and not printed as text.
      if (m <= 6) {
        std::size_t i = 3;
        while (i < s.size() && s[i] != 0 && i - 3 < kMaxNulTerminated) ++i;
        if (i >= s.size()) return Step::kMore;
        // The loop stopped at the 255-byte limit, not at a NUL. The bytes so far are shown and the
        // next one is read anew.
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
        // `used` was set by whichever form was read above, so the whole command is shown.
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
    case '$':
    case '\\':
      if (!need(4)) return Step::kMore;
      // The vertical position exists in page mode alone; otherwise the command is read and has no
      // effect. A target outside the page's height is ignored.
      if (page_mode_) {
        const int y =
            c == '$' ? U16(s[2], s[3]) : page_y_ + static_cast<std::int16_t>(U16(s[2], s[3]));
        if (y >= 0 && y <= page_.height) page_y_ = y;
      }
      return Step::kDone;
    case '*': {
      if (!need(4)) return Step::kMore;
      const int x = s[2], y = s[3];
      // x and y count groups of 8 dots: x 2 and y 3 mean 16 by 24 dots, so 2 * 3 * 8 = 48 data
      // bytes and 52 in all.
      const std::size_t total = 4 + static_cast<std::size_t>(x) * y * 8;
      if (x == 0 || y == 0 || y > 48) {
        Unknown(s, 4, "bad parameter");
        return Step::kDone;
      }
      if (s.size() < total) return Step::kMore;
      *used = total;
      downloaded_ = FromColumns(s.data() + 4, x * 8, y * 8);
      // Names the command that prints the picture, not the one that defines it, since this label
      // is seen on the printed copy.
      downloaded_->source = "GS /";
      return Step::kDone;
    }
    case '/': {
      if (!need(3)) return Step::kMore;
      const int m = s[2] & 0x03;
      if (s[2] > 3 && (s[2] < '0' || s[2] > '3')) {
        Unknown(s, 3, "bad parameter");
        return Step::kDone;
      }
      if (!downloaded_) {
        Note("no-downloaded-image", "", s, 3);
        return Step::kDone;
      }
      // A copy, so that the stored picture can be printed again at another size.
      Image img = *downloaded_;
      img.xscale = (m & 1) ? 2 : 1;
      img.yscale = (m & 2) ? 2 : 1;
      PrintImage(std::move(img));
      return Step::kDone;
    }
    case '8': {
      if (s.size() < 3) return Step::kMore;
      if (s[2] != 'L') break;
      if (s.size() < 7) return Step::kMore;
      // Four length bytes, lowest first: 00 00 01 00 is 65536, one more than the two-byte form can
      // say. The 64-bit type keeps the shift by 24 from overflowing an int.
      const std::uint64_t len = static_cast<std::uint64_t>(s[3]) | std::uint64_t{s[4]} << 8 |
                                std::uint64_t{s[5]} << 16 | std::uint64_t{s[6]} << 24;
      // The length includes m and fn, so it cannot be below 2. The upper limit is tested here,
      // before Graphics starts waiting for the data.
      if (len < 2 || len > kMaxCommand) {
        *used = 7;
        Unknown(s, 7, "bad parameter");
        return Step::kDone;
      }
      return Graphics(s, 7, 7 + static_cast<std::size_t>(len), used);
    }
    case '(': {
      if (s.size() < 5) return Step::kMore;
      const std::size_t total = 5 + U16(s[3], s[4]);
      if (s[2] == 'k') return Symbol2D(s, total, used);
      // 5 is where m stands after the two-byte length; GS 8 L passes 7 for its four-byte one. The
      // rest of Graphics is the same for both.
      if (s[2] == 'L') return Graphics(s, 5, total, used);
      return SizedFunction(s, used);
    }
    default:
      break;
  }
  *used = 2;
  Unknown(s, 2, "unknown");
  return Step::kDone;
}

// Handles the commands that start with FS: Chinese character mode and its style, and pictures from
// NV memory.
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
      // From here on bytes 80-FF are single characters of the code page instead of halves of
      // pairs.
      chinese_ = false;
      return Step::kDone;
    case '!':
      if (!need(3)) return Step::kMore;
      // One byte sets all three CJK attributes, so a bit left at 0 turns its attribute off. The
      // ESC ! style is kept apart, and Styled combines the two.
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
      // Read just for its length, so that the two parameter bytes are not printed as text.
      if (!need(4)) return Step::kMore;
      return Step::kDone;
    case 'p': {
      if (!need(4)) return Step::kMore;
      const int m = s[3];
      if (m > 3 && (m < '0' || m > '3')) {
        Unknown(s, 4, "bad parameter");
        return Step::kDone;
      }
      auto img = Nv().BitImage(s[2]);
      if (!img) {
        Note("nv-image-undefined", std::to_string(s[2]), s, 4);
        return Step::kDone;
      }
      img->xscale = (m & 1) ? 2 : 1;
      img->yscale = (m & 2) ? 2 : 1;
      PrintImage(std::move(*img));
      return Step::kDone;
    }
    case 'q':
      return NvBitImages(s, used);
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
      // The fourth byte is the length of the text, which may be 0; the note then has an empty
      // value.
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
      // A command of fixed length. The note's value is its last 16 bytes, from offset 8.
      if (!(s.size() >= 24)) return Step::kMore;
      *used = 24;
      Note("config-preamble", std::string(s.begin() + 8, s.begin() + 24), s, 24);
      return Step::kDone;
    }
    if (s[2] == kUs && s[3] == 0x91) {
      if (s.size() < 7) return Step::kMore;
      char v[32];
      // The two letters at offset 5 decide the length: IP is followed by 4 bytes (11 in all), ID
      // by 6 (13 in all).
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
  // Just the US byte is taken. If an ESC follows it, that ESC is read next as the start of an
  // ordinary command.
  Unknown(s, 1, "unknown");
  return Step::kDone;
}

// The real-time commands: answered by the status side as they arrive; here they are read so that
// nothing of them reaches the paper.
Interpreter::Step Interpreter::Dle(std::span<const std::uint8_t> s, std::size_t* used) {
  if (s.size() < 2) return Step::kMore;
  if (s[1] == 0x04 || s[1] == 0x05) {
    if (s.size() < 3) return Step::kMore;
    // DLE EOT 7 and 8 carry one more byte: which ink or paper status.
    const std::size_t n = (s[1] == 0x04 && (s[2] == 7 || s[2] == 8)) ? 4 : 3;
    if (s.size() < n) return Step::kMore;
    *used = n;
    Note("status-query", Hex2(s[2]), s, n);
    return Step::kDone;
  }
  if (s[1] == 0x14) {
    if (s.size() < 3) return Step::kMore;
    const std::uint8_t fn = s[2];
    // The length depends on the function: 4 bytes for 7, 10 for 8 and 5 for the others. It is used
    // after the range check below has passed.
    const std::size_t n = fn == 7 ? 4 : fn == 8 ? 10 : 5;
    if (fn < 1 || fn > 8) {
      *used = 3;
      Unknown(s, 3, "bad parameter");
      return Step::kDone;
    }
    if (s.size() < n) return Step::kMore;
    *used = n;
    if (fn == 1) {
      FlushLine(0);
      // The time is in steps of 100 ms and serves for both on and off: 2 gives 200 ms each.
      Emit(paper::Pulse{(s[3] & 1) ? 5 : 2, s[4] * 100, s[4] * 100});
    } else {
      Note("realtime-request", Hex2(fn), s, n);
    }
    return Step::kDone;
  }
  *used = 1;
  Unknown(s, 1, "unknown");
  return Step::kDone;
}

// ESC & y c1 c2 [x d1 ... d(y * x)] ...: user-defined characters c1-c2 of the current font, each
// x columns of y bytes.
Interpreter::Step Interpreter::UserChars(std::span<const std::uint8_t> s, std::size_t* used) {
  if (s.size() < 5) return Step::kMore;
  const int y = s[2], c1 = s[3], c2 = s[4];
  const bool font_b = style_.font == FontKind::kB;
  const int want_y = font_b ? 3 : 3;  // 24 dots for A (and C), 17 rounded up to 3 bytes for B
  if (y != want_y || c1 < 32 || c2 > 126 || c1 > c2) {
    *used = 5;
    Unknown(s, 5, "bad parameter");
    return Step::kDone;
  }
  const int max_x = font_b ? 9 : 12;
  std::size_t i = 5;
  // The characters are collected here and stored after the last one has arrived. A definition that
  // is cut short or has a bad width thus leaves the old characters as they were.
  std::vector<std::pair<int, Bytes>> glyphs;
  for (int c = c1; c <= c2; ++c) {
    if (i >= s.size()) return Step::kMore;
    const int x = s[i];
    if (x > max_x) {
      *used = i + 1;
      Unknown(s, i + 1, "bad parameter");
      return Step::kDone;
    }
    // Each character has its own width x, so its size is known only when the loop reaches it. One
    // character 12 columns wide takes 1 + 12 * 3 = 37 bytes, the whole command 42. A width of 0 is
    // accepted and has no data.
    const std::size_t n = static_cast<std::size_t>(x) * y;
    if (s.size() < i + 1 + n) return Step::kMore;
    glyphs.emplace_back(x, Bytes(s.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                 s.begin() + static_cast<std::ptrdiff_t>(i + 1 + n)));
    i += 1 + n;
  }
  *used = i;
  const int slot = font_b ? 1 : 0;
  for (int c = c1; c <= c2; ++c) {
    // c1 is the first entry of the list, hence the index c - c1.
    auto& [x, bits] = glyphs[static_cast<std::size_t>(c - c1)];
    user_columns_[slot][c] = x;
    user_glyphs_[slot][c] = std::move(bits);
  }
  return Step::kDone;
}

// ESC L, ESC S, ESC W, ESC T, ESC FF: page mode.
Interpreter::Step Interpreter::PageMode(std::uint8_t cmd, std::span<const std::uint8_t> s,
                                        std::size_t* used) {
  switch (cmd) {
    case 'L':
      *used = 2;
      if (!page_mode_) {
        // Flushed before the mode changes, so a line begun in standard mode is printed on the
        // paper and not placed in the page. A second ESC L within page mode is ignored and keeps
        // the page.
        FlushLine(0);
        page_mode_ = true;
        page_.parts.clear();
        page_y_ = 0;
      }
      return Step::kDone;
    case 'S':
      *used = 2;
      if (page_mode_) {
        // Back to standard mode: what the page held is dropped, as the printer does.
        DropLine();
        page_mode_ = false;
        page_.parts.clear();
        page_y_ = 0;
      }
      return Step::kDone;
    case 'W': {
      if (!Take(s, 10, used)) return Step::kMore;
      const int x = U16(s[2], s[3]), y = U16(s[4], s[5]);
      const int dx = U16(s[6], s[7]), dy = U16(s[8], s[9]);
      // The area must have a size and fit the head's width: at 576 dots, x 100 with a width of 500
      // would end at 600 and is refused. A refused area leaves the old one in force.
      if (dx == 0 || dy == 0 || x + dx > settings_.width_dots || dy > 2 * kDefaultPageHeight) {
        Unknown(s, 10, "bad parameter");
        return Step::kDone;
      }
      page_.x = x;
      page_.y = y;
      page_.width = dx;
      page_.height = dy;
      return Step::kDone;
    }
    case 'T':
      if (!Take(s, 3, used)) return Step::kMore;
      if (s[2] > 3 && (s[2] < '0' || s[2] > '3')) {
        Unknown(s, 3, "bad parameter");
        return Step::kDone;
      }
      // The low two bits are the same for 0-3 and '0'-'3'.
      page_.direction = s[2] & 0x03;
      return Step::kDone;
    default:  // ESC FF: print the page, keep it and stay in page mode
      *used = 2;
      // Outside page mode the command is taken without effect.
      if (page_mode_) PrintPage(true);
      return Step::kDone;
  }
}

}  // namespace paper
