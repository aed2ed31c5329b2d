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
enum class FontKind { kA, kB, kCjk };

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
  int Width() const;  // cells x cell_w x wmul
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

// GS v 0: a raster image, one bit per dot, rows of width_bytes bytes, high bit leftmost.
struct Image {
  int width_bytes = 0;
  int rows = 0;
  int xscale = 1, yscale = 1;
  Bytes bits;
  Align align = Align::kLeft;
  int left = 0;
  int width = 0;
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
};

using Item = std::variant<TextLine, Feed, Barcode, Image, Cut, Pulse, Unknown, Note>;

// Whether an item leaves a mark on the paper (a Note does not).
bool IsPrinted(const Item& item);

}  // namespace paper
