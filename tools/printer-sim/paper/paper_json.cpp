/*
 * Turns a job's items into JSON that tests can compare. JobJsonText dumps what JobJson builds, and
 * JobJson calls ItemJson for each item in paper order. ItemJson tries the variant's types in turn
 * and calls itself for the parts of a page. Keys come out in the order they are added here,
 * because the type is ordered_json, so moving one changes the dumped text.
 */
#include "tools/printer-sim/paper/paper_json.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace paper {

namespace {

using json = nlohmann::ordered_json;

std::string Hex(const Bytes& bytes) {
  std::string s;
  s.reserve(bytes.size() * 2);
  static const char digits[] = "0123456789ABCDEF";
  for (std::uint8_t b : bytes) {
    s.push_back(digits[b >> 4]);
    s.push_back(digits[b & 15]);
  }
  return s;
}

const char* AlignName(Align a) {
  return a == Align::kCenter ? "center" : a == Align::kRight ? "right" : "left";
}

const char* FontName(FontKind f) {
  switch (f) {
    case FontKind::kA:
      return "A";
    case FontKind::kB:
      return "B";
    case FontKind::kC:
      return "C";
    default:
      return "CJK";
  }
}

// Only the two low bits choose the name, so any int stays inside the table: 2 gives "below" and 5
// gives "above".
const char* HriName(int hri) {
  static const char* names[] = {"none", "above", "below", "both"};
  return names[hri & 3];
}

json RunJson(const TextRun& r) {
  json j = {{"x", r.x},
            {"text", r.text},
            {"encoding", r.encoding},
            {"font", FontName(r.font)},
            {"width_mul", r.wmul},
            {"height_mul", r.hmul},
            {"bold", r.bold},
            {"double_strike", r.double_strike},
            {"underline", r.underline},
            {"reverse", r.reverse},
            {"upside_down", r.upside_down},
            {"rotated", r.rotated},
            {"spacing", r.spacing},
            {"bytes", Hex(r.raw)}};
  if (!r.glyph.empty()) j["user_defined"] = true;
  return j;
}

// Adds the placement keys shared by barcodes, 2D codes and images after the item's own. left and
// area_width describe the area the item was aligned in, not where its first dot landed; the
// renderer works that out in XFor.
json Placed(json j, Align align, int left, int width) {
  j["align"] = AlignName(align);
  j["left"] = left;
  j["area_width"] = width;
  return j;
}

}  // namespace

json ItemJson(const Item& item) {
  if (const auto* l = std::get_if<TextLine>(&item)) {
    // An explicit array, so that a line without runs gives [] and not null.
    json runs = json::array();
    std::string text;
    for (const TextRun& r : l->runs) {
      runs.push_back(RunJson(r));
      text += r.text;
    }
    return {{"type", "text"}, {"text", text}, {"height", l->height}, {"runs", runs}};
  }
  if (const auto* f = std::get_if<Feed>(&item)) return {{"type", "feed"}, {"dots", f->dots}};
  if (const auto* b = std::get_if<Barcode>(&item)) {
    // The data is given twice: as a string for easy reading, and in hex because bytes that are not
    // UTF-8 are replaced when the string is dumped.
    return Placed({{"type", "barcode"},
                   {"symbology", b->symbology},
                   {"m", b->m},
                   {"data", std::string(b->data.begin(), b->data.end())},
                   {"data_hex", Hex(b->data)},
                   {"module", b->module},
                   {"height", b->height},
                   {"hri", HriName(b->hri)},
                   {"hri_font", FontName(b->hri_font)}},
                  b->align, b->left, b->width);
  }
  if (const auto* c = std::get_if<Code2D>(&item)) {
    json j = {{"type", "2d"},
              {"symbology", c->symbology},
              {"data", std::string(c->data.begin(), c->data.end())},
              {"data_hex", Hex(c->data)},
              {"module", c->module}};
    if (c->symbology == "QR" || c->symbology == "MICROQR") {
      static const char* levels[] = {"L", "M", "Q", "H"};
      j["model"] = c->model;
      j["ec"] = levels[c->ec & 3];
    } else if (c->symbology == "PDF417") {
      j["columns"] = c->columns;
      j["rows"] = c->rows;
      j["row_height"] = c->row_height;
      // The sign tells a level from a ratio: 5 becomes ec_level 5, -10 becomes ec_ratio 10, and 0
      // is still a level.
      if (c->ec >= 0) {
        j["ec_level"] = c->ec;
      } else {
        j["ec_ratio"] = -c->ec;
      }
      j["truncated"] = c->truncated;
    } else if (c->symbology == "AZTEC") {
      j["ec_percent"] = c->ec;
      j["compact"] = c->truncated;
      j["layers"] = c->layers;
    } else if (c->symbology == "DATAMATRIX") {
      j["rectangle"] = c->rectangle;
      j["columns"] = c->columns;
      j["rows"] = c->rows;
    } else if (c->symbology == "MAXICODE") {
      j["mode"] = c->model;
    }
    return Placed(std::move(j), c->align, c->left, c->width);
  }
  if (const auto* im = std::get_if<Image>(&item)) {
    // Width and height are the stored dots before scaling: 48 bytes a row reads as 384 whatever
    // xscale is.
    return Placed({{"type", "image"},
                   {"source", im->source},
                   {"width", im->width_bytes * 8},
                   {"height", im->rows},
                   {"xscale", im->xscale},
                   {"yscale", im->yscale}},
                  im->align, im->left, im->width);
  }
  if (const auto* c = std::get_if<Cut>(&item)) {
    return {{"type", "cut"}, {"partial", c->partial}, {"feed", c->feed}};
  }
  if (const auto* p = std::get_if<Pulse>(&item)) {
    return {{"type", "pulse"}, {"pin", p->pin}, {"on_ms", p->on_ms}, {"off_ms", p->off_ms}};
  }
  if (const auto* u = std::get_if<Unknown>(&item)) {
    return {{"type", "unknown"}, {"why", u->why}, {"bytes", Hex(u->bytes)}};
  }
  if (const auto* n = std::get_if<Note>(&item)) {
    return {{"type", "note"}, {"name", n->name}, {"value", n->value}, {"bytes", Hex(n->bytes)}};
  }
  // Page is the one alternative left here; a type added to Item without its own branch above would
  // make std::get throw.
  const auto& pg = std::get<Page>(item);
  json parts = json::array();
  for (const PagePart& part : pg.parts) {
    // A part holds a narrower variant than Item, so its value is copied into an Item to reuse the
    // branches above. A page cannot hold a page, so this goes one level deep.
    json j = std::visit([](const auto& w) { return ItemJson(Item(w)); }, part.what);
    j["page_x"] = part.x;
    j["page_y"] = part.y;
    parts.push_back(std::move(j));
  }
  return {{"type", "page"},    {"x", pg.x},           {"y", pg.y},
          {"width", pg.width}, {"height", pg.height}, {"direction", pg.direction},
          {"items", parts}};
}

json JobJson(const std::vector<Item>& items, int width_dots) {
  json list = json::array();
  for (const Item& item : items) list.push_back(ItemJson(item));
  return {{"width_dots", width_dots}, {"items", std::move(list)}};
}

std::string JobJsonText(const std::vector<Item>& items, int width_dots) {
  // Without the replace handler, dump throws on a string that is not valid UTF-8, and barcode data
  // may hold any bytes.
  return JobJson(items, width_dots).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace paper
