// The interpreter run over a whole job, and one line of text per paper item, so that tests compare
// what came out of the interpreter with a table.
#pragma once

#include <string>
#include <vector>

#include "tests/support/bytes.h"
#include "tools/printer-sim/paper/escpos_interpreter.h"
#include "tools/printer-sim/paper/paper_model.h"

namespace papertest {

// Every item the interpreter makes of one whole job, the ones held back to its end included.
inline std::vector<paper::Item> Interpret(const paper::Bytes& bytes, int width = paper::kDots80,
                                          paper::CjkSet cjk = paper::CjkSet::kGbk) {
  paper::Interpreter in({width, cjk});
  // Feed hands back the items it could complete from these bytes. Finish must come after it to
  // release the ones still held, and appending them last keeps the order of the paper.
  auto items = in.Feed(bytes);
  auto rest = in.Finish();
  items.insert(items.end(), rest.begin(), rest.end());
  return items;
}

// The default branch takes every kind other than A, B and C, so a kind added to the enum later
// would read as "CJK" here without any warning.
inline const char* FontName(paper::FontKind f) {
  switch (f) {
    case paper::FontKind::kA:
      return "A";
    case paper::FontKind::kB:
      return "B";
    case paper::FontKind::kC:
      return "C";
    default:
      return "CJK";
  }
}

// Tries the alternatives of the variant one after another. An item that matches none of them gives
// an empty string, so a new item type needs its own branch to show up in a table.
inline std::string Describe(const paper::Item& item) {
  using namespace paper;
  std::string s;
  if (const auto* l = std::get_if<TextLine>(&item)) {
    s = "line h=" + std::to_string(l->height);
    for (const TextRun& r : l->runs) {
      // Attributes appear only when set, which keeps plain runs short: text AB at x=0 in font A at
      // normal size ends in "A 1x1 'AB']". The parentheses matter, because ?: binds more loosely
      // than +.
      s += " [x=" + std::to_string(r.x) + " " + r.encoding + " " + FontName(r.font) + " " +
           std::to_string(r.wmul) + "x" + std::to_string(r.hmul) + (r.bold ? " bold" : "") +
           (r.underline ? " ul" + std::to_string(r.underline) : "") + (r.reverse ? " rev" : "") +
           (r.double_strike ? " ds" : "") + (r.upside_down ? " upside" : "") +
           (r.rotated ? " rot" : "") + (r.spacing ? " sp" + std::to_string(r.spacing) : "") +
           (r.glyph.empty() ? "" : " user" + std::to_string(r.glyph_columns)) + " '" + r.text +
           "']";
    }
  } else if (const auto* f = std::get_if<Feed>(&item)) {
    s = "feed " + std::to_string(f->dots);
  } else if (const auto* b = std::get_if<Barcode>(&item)) {
    s = "barcode " + b->symbology + " " + testbytes::ToHex(b->data) +
        " w=" + std::to_string(b->module) + " h=" + std::to_string(b->height) +
        " hri=" + std::to_string(b->hri);
  } else if (const auto* im = std::get_if<Image>(&item)) {
    // The width is stored in bytes of eight dots, so 48 bytes read as 384.
    s = "image " + std::to_string(im->width_bytes * 8) + "x" + std::to_string(im->rows);
    // One factor other than 1 is enough to print both: 1 and 2 give " scale 1x2".
    if (im->xscale != 1 || im->yscale != 1)
      s += " scale " + std::to_string(im->xscale) + "x" + std::to_string(im->yscale);
    // Only a source other than GS v 0 is named.
    if (im->source != "GS v 0") s += " (" + im->source + ")";
  } else if (const auto* c = std::get_if<Cut>(&item)) {
    s = std::string(c->partial ? "cut partial" : "cut full") + " feed=" + std::to_string(c->feed);
  } else if (const auto* p = std::get_if<Pulse>(&item)) {
    s = "pulse pin" + std::to_string(p->pin) + " " + std::to_string(p->on_ms) + "/" +
        std::to_string(p->off_ms);
  } else if (const auto* u = std::get_if<Unknown>(&item)) {
    s = "unknown " + u->why + " " + testbytes::ToHex(u->bytes);
  } else if (const auto* q = std::get_if<Code2D>(&item)) {
    // Unlike barcode data, these bytes go in as they are, not as hex.
    s = "2d " + q->symbology + " '" + std::string(q->data.begin(), q->data.end()) +
        "' module=" + std::to_string(q->module) + " ec=" + std::to_string(q->ec);
    if (q->symbology == "PDF417") {
      s += " cols=" + std::to_string(q->columns) + " rows=" + std::to_string(q->rows) +
           " rowh=" + std::to_string(q->row_height) + (q->truncated ? " truncated" : "");
    }
  } else if (const auto* pg = std::get_if<Page>(&item)) {
    s = "page " + std::to_string(pg->x) + "," + std::to_string(pg->y) + " " +
        std::to_string(pg->width) + "x" + std::to_string(pg->height) +
        " dir=" + std::to_string(pg->direction);
    for (const PagePart& part : pg->parts) {
      // A part holds a variant of its own, so each alternative is wrapped in an Item and described
      // by recursion, giving for example "{y=24 feed 10}".
      s += " {y=" + std::to_string(part.y) + " " +
           std::visit([](const auto& w) { return Describe(Item(w)); }, part.what) + "}";
    }
  } else if (const auto* n = std::get_if<Note>(&item)) {
    s = "note " + n->name + (n->value.empty() ? "" : " " + n->value);
  }
  return s;
}

// Keeps one string per item in the same order, even where a description is empty, so indexes match
// the items.
inline std::vector<std::string> DescribeAll(const std::vector<paper::Item>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(Describe(i));
  return out;
}

}  // namespace papertest
