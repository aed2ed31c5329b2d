// Reads the ESC/POS byte stream of one job as a receipt printer does and lays it out on paper of
// the printer's dot width. Pure: bytes in, paper items out; the stream may be cut anywhere between
// calls to Feed.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tools/printer-sim/paper/charsets.h"
#include "tools/printer-sim/paper/nv_store.h"
#include "tools/printer-sim/paper/paper_model.h"

namespace paper {

// 203 dpi heads: 384 dots on 58 mm paper, 576 on 80 mm.
inline constexpr int kDots58 = 384;
inline constexpr int kDots80 = 576;

// A 2D symbol's size as it prints, in dots, without its quiet zone.
struct SymbolSize {
  int width = 0, height = 0;
};
// Measures a symbol as the drawing side would make it; none when it cannot be made.
using SymbolSizer = std::optional<SymbolSize> (*)(const Code2D& code);

struct PrinterSettings {
  int width_dots = kDots80;
  CjkSet cjk = CjkSet::kGbk;
  NvStore* nv = nullptr;  // null: the printer process's own store
  // Answers the GS ( k size query; without one the query is only read.
  SymbolSizer sizer = nullptr;
};

class Interpreter {
 public:
  explicit Interpreter(PrinterSettings settings);

  // The next bytes of the stream; the items they complete, in paper order.
  std::vector<Item> Feed(std::span<const std::uint8_t> bytes);
  // The same into out (emptied first), whose room is kept from read to read: a connection
  // reads the next 64 KiB into the vector the last read was printed from.
  void FeedInto(std::span<const std::uint8_t> bytes, std::vector<Item>& out);
  // The end of the stream: a command cut short becomes an Unknown, a started line is printed.
  std::vector<Item> Finish();

  const PrinterSettings& settings() const { return settings_; }

 private:
  enum class Step { kDone, kMore };

  struct Style {
    FontKind font = FontKind::kA;
    bool bold = false;
    bool double_strike = false;
    bool upside_down = false;
    bool rotated = false;
    int spacing = 0;
    bool user_chars = false;
    int underline = 0;
    int wmul = 1, hmul = 1;
    bool cjk_dw = false, cjk_dh = false;
    int cjk_underline = 0;
    bool reverse = false;
    bool operator==(const Style&) const = default;
  };

  void Reset();
  // Reads what it can of data; the bytes used (a command cut short at the end stays).
  std::size_t Run(std::span<const std::uint8_t> data, bool final);
  Step One(std::span<const std::uint8_t> s, bool final, std::size_t* used);
  Step Esc(std::span<const std::uint8_t> s, std::size_t* used);
  Step Gs(std::span<const std::uint8_t> s, std::size_t* used);
  Step Fs(std::span<const std::uint8_t> s, std::size_t* used);
  Step Us(std::span<const std::uint8_t> s, std::size_t* used);
  Step SizedFunction(std::span<const std::uint8_t> s, std::size_t* used);
  Step Dle(std::span<const std::uint8_t> s, std::size_t* used);
  Step Text(std::span<const std::uint8_t> s, bool final, std::size_t* used);
  Step BitImage(std::span<const std::uint8_t> s, std::size_t* used);
  Step Raster(std::span<const std::uint8_t> s, std::size_t* used);
  Step Symbol2D(std::span<const std::uint8_t> s, std::size_t total, std::size_t* used);
  Step Graphics(std::span<const std::uint8_t> s, std::size_t head, std::size_t total,
                std::size_t* used);
  Step UserChars(std::span<const std::uint8_t> s, std::size_t* used);
  Step NvBitImages(std::span<const std::uint8_t> s, std::size_t* used);
  Step PageMode(std::uint8_t cmd, std::span<const std::uint8_t> s, std::size_t* used);
  // Whether s[0] was the host's reply to a block of the key code list.
  bool KeyListReply(std::span<const std::uint8_t> s, std::size_t* used);
  void PlainText(std::span<const std::uint8_t> s, std::size_t n);
  void PrintImage(Image img);
  void PrintPage(bool keep);
  NvStore& Nv() const { return settings_.nv ? *settings_.nv : NvStore::Printer(); }

  void Put(std::string_view text, std::span<const std::uint8_t> raw, FontKind font,
           const std::string& encoding);
  TextRun Styled(FontKind font) const;
  TextRun& RunFor(const TextRun& style, const std::string& encoding, int cell_advance);
  void Tab();
  void FlushLine(int min_advance);
  void DropLine();  // the line not yet printed is thrown away
  void PrintAndFeed();
  void Emit(Item item);
  void Unknown(std::span<const std::uint8_t> bytes, std::size_t n, const char* why);
  void Note(const char* name, std::string value, std::span<const std::uint8_t> bytes, std::size_t n,
            Bytes answer = {});
  // Asked for every run of text: inline.
  int AreaLeft() const {
    if (page_mode_) return 0;
    return std::clamp(left_margin_, 0, std::max(0, settings_.width_dots - 12));
  }
  int AreaWidth() const {
    if (page_mode_) return std::max(1, page_.width);
    return std::clamp(area_width_, 1, settings_.width_dots - AreaLeft());
  }

  PrinterSettings settings_;
  Bytes pending_;
  std::vector<Item> out_;

  Style style_;
  Align align_ = Align::kLeft;
  int left_margin_ = 0;
  int area_width_ = 0;
  int line_spacing_ = 30;
  int code_page_ = 0;
  std::string page_name_ = "CP437";
  const PageChars* page_chars_ = nullptr;
  int intl_ = 0;
  bool chinese_ = true;
  // ESC &: user-defined characters by font (A, B) and code 20-7E; columns of 24 or 17 dots.
  std::map<int, Bytes> user_glyphs_[2];
  std::map<int, int> user_columns_[2];

  // GS ( k: the settings and stored data of each 2D symbol, by its cn.
  struct Symbol2DState {
    Code2D code;
    bool stored = false;
  };
  std::map<int, Symbol2DState> symbols_;
  Symbol2DState& SymbolState(int cn);
  Bytes SizeAnswer(int cn, const Symbol2DState& st) const;

  // GS ( L fn 64: the key code list goes out in blocks; after each the printer waits for the
  // host's ACK (next block, or the end after the last), NAK (the block again) or CAN (the end).
  std::vector<Bytes> key_blocks_;
  std::size_t key_block_ = 0;
  bool key_wait_ = false;

  std::optional<Image> buffer_graphics_;  // GS ( L fn 112/113, printed by fn 50
  std::optional<Image> downloaded_;       // GS *, printed by GS /

  // Page mode: ESC L ... FF.
  bool page_mode_ = false;
  Page page_;
  int page_y_ = 0;  // the print position's baseline... top of the next line, dots

  std::vector<int> tabs_;  // columns
  int bar_height_ = 162, bar_module_ = 3, bar_hri_ = 0;
  FontKind bar_hri_font_ = FontKind::kA;

  // The runs of the line being built. Its storage comes from a line already handed out, runs
  // and all: a new run is assigned over an old one, whose text and bytes keep their room, so a
  // line of text costs no allocation.
  class LineRuns {
   public:
    bool empty() const { return n_ == 0; }
    TextRun& back() { return runs_[n_ - 1]; }
    TextRun* begin() { return runs_.data(); }
    TextRun* end() { return runs_.data() + n_; }
    TextRun& Add(const TextRun& run) {
      if (n_ < runs_.size()) {
        runs_[n_] = run;
      } else {
        runs_.push_back(run);
      }
      return runs_[n_++];
    }
    void Add(TextRun&& run) {
      if (n_ < runs_.size()) {
        runs_[n_] = std::move(run);
      } else {
        runs_.push_back(std::move(run));
      }
      ++n_;
    }
    void clear() { n_ = 0; }
    // The line's runs, exactly; the list is empty afterwards.
    std::vector<TextRun> Take() {
      runs_.resize(n_);
      n_ = 0;
      std::vector<TextRun> out = std::move(runs_);
      runs_.clear();
      return out;
    }
    void Adopt(std::vector<TextRun> used) {
      runs_ = std::move(used);
      n_ = 0;
    }

   private:
    std::vector<TextRun> runs_;
    std::size_t n_ = 0;  // the runs of this line; those after it are old ones to assign over
  };
  LineRuns line_;
  // Run lists of lines already handed out, with their runs, taken again by the next lines.
  static constexpr std::size_t kSpareRuns = 256;
  std::vector<std::vector<TextRun>> spare_runs_;
  const TextRun& StyledNow(FontKind font);
  TextRun styled_[2];                   // Styled(style_.font) and Styled(kCjk) for...
  std::optional<Style> styled_for_[2];  // ...these styles
  int x_ = 0;
  int line_used_ = 0;  // the right end of the line's rightmost character
  int last_end_ = -1;  // where the last run ends: a character there continues it
  Align line_align_ = Align::kLeft;
};

}  // namespace paper
