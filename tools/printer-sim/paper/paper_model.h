// What a job put on the paper: the printer's own units (dots at 203 dpi), no drawing. The
// interpreter fills it, the renderer draws it, tests read it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace paper {

using Bytes = std::vector<std::uint8_t>;

enum class Align { kLeft, kCenter, kRight };
enum class FontKind { kA, kB, kCjk, kC };

// Characters of one style side by side, each in a cell of cell_w x cell_h dots (before the
// multipliers). One code point of text per cell; bytes that stand for no character are U+FFFD.
struct TextRun {
  int x = 0;             // dots from the left edge of the printable width
  std::string text;      // UTF-8
  std::string encoding;  // "CP437", "GBK", "BIG5", ...: how the bytes were read
  Bytes raw;             // the bytes that made the run
  FontKind font = FontKind::kA;
  int cell_w = 12, cell_h = 24;
  int wmul = 1, hmul = 1;
  bool bold = false;
  int underline = 0;  // dots
  bool reverse = false;
  bool double_strike = false;  // ESC G: drawn as bold, kept apart for what was asked
  bool upside_down = false;    // ESC {
  bool rotated = false;        // ESC V: each character turned 90 degrees clockwise
  int spacing = 0;             // ESC SP: dots right of each cell, before the width multiplier
  // ESC & / ESC %: a character the job defined itself, one per run: columns of cell_h dots,
  // top bit first, (cell_h + 7) / 8 bytes a column.
  Bytes glyph;
  int glyph_columns = 0;
  int Width() const;  // cells x (cell_w + spacing) x wmul
};

struct TextLine {
  int height = 30;    // advance of the paper after the line, dots
  int baseline = 24;  // the bottom of the tallest cell, dots from the top of the line
  std::vector<TextRun> runs;
};

struct Feed {
  int dots = 0;
};

struct Barcode {
  int m = 0;              // the GS k symbology byte as received
  std::string symbology;  // "UPC-A", "EAN13", ... ; empty when the printer has none for m
  Bytes data;
  int module = 3;    // GS w: dots per narrow module
  int height = 162;  // GS h: dots
  int hri = 0;       // GS H: 0 none, 1 above, 2 below, 3 both
  FontKind hri_font = FontKind::kA;
  Align align = Align::kLeft;
  int left = 0;   // left margin, dots
  int width = 0;  // printable width from the margin, dots
};

// GS k 2D symbols (GS ( k): the data stored before the print function and the settings in force
// when it came. Drawn by zint at the module size set; a symbol zint cannot make is a marked box.
struct Code2D {
  std::string symbology;  // "QR", "PDF417", "MAXICODE", "DATABAR-EXPANDED-STACKED", "AZTEC",
                          // "DATAMATRIX"
  Bytes data;
  int module = 3;             // dots per module (PDF417: module width)
  int row_height = 3;         // PDF417: module height as a multiple of the module width
  int model = 2;              // QR: 1, 2, or 3 for Micro QR; MaxiCode: mode 2-6
  int ec = 0;                 // QR: 0-3 (L, M, Q, H); PDF417: level 0-8 or -ratio; Aztec: percent
  int columns = 0, rows = 0;  // PDF417 / DataMatrix; 0: chosen by the data
  bool truncated = false;     // PDF417 truncated; Aztec compact
  bool rectangle = false;     // DataMatrix rectangular
  int layers = 0;             // Aztec, 0: by the data
  Align align = Align::kLeft;
  int left = 0;
  int width = 0;
};

// A raster image, one bit per dot, rows of width_bytes bytes, high bit leftmost.
struct Image {
  int width_bytes = 0;
  int rows = 0;
  int xscale = 1, yscale = 1;
  Bytes bits;
  Align align = Align::kLeft;
  int left = 0;
  int width = 0;
  std::string source = "GS v 0";  // the command that printed it: "ESC *", "GS ( L", "FS p", ...
};

struct Cut {
  bool partial = true;
  int feed = 0;  // dots fed before the cut beyond the cutting position
};

// ESC p: a pulse on the drawer connector; drawn as a marked line.
struct Pulse {
  int pin = 2;
  int on_ms = 0, off_ms = 0;
};

// Bytes the printer does not know: drawn as a marked box with the bytes in hex.
struct Unknown {
  Bytes bytes;
  std::string why;  // "unknown", "truncated", "bad parameter", ...
};

// A command that changes a setting or asks something and puts nothing on paper; logged only.
struct Note {
  std::string name;   // "drawer-mode", "status-query", "set-address", ...
  std::string value;  // in the command's own terms
  Bytes bytes;
  Bytes answer;  // what the printer sends back for a query it takes in order; empty: nothing
};

// Page mode (ESC L ... FF): what the job placed in the page area, printed at once. Positions are
// dots inside the area before it is turned for the print direction.
using PageContent = std::variant<TextLine, Barcode, Image, Code2D>;
struct PagePart {
  int x = 0, y = 0;  // y: top of the part
  PageContent what;
};
struct Page {
  int x = 0, y = 0, width = 0, height = 0;  // ESC W, dots
  int direction = 0;                        // ESC T: 0 left to right, 1 bottom to top, 2, 3
  std::vector<PagePart> parts;
};

using Item = std::variant<TextLine, Feed, Barcode, Image, Cut, Pulse, Unknown, Note, Code2D, Page>;

// Whether an item leaves a mark on the paper (a Note does not).
bool IsPrinted(const Item& item);

}  // namespace paper
