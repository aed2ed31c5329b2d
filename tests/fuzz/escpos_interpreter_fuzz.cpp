// The virtual printer's ESC/POS interpreter: the same paper however the job is cut into reads;
// every text well-formed UTF-8; the text, barcodes, unknown bytes and notes on the paper made of
// no more bytes than the job had; images exactly as many bytes as their size says.
#include <set>
#include <span>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tools/printer-sim/paper/escpos_interpreter.h"

using namespace paper;

namespace {

// Every field of an item, so that two runs compare in full.
std::string Flat(const Item& item) {
  std::string s;
  auto num = [&](long v) { s += std::to_string(v) + ","; };
  auto bytes = [&](const Bytes& b) {
    num(static_cast<long>(b.size()));
    s.append(b.begin(), b.end());
  };
  num(static_cast<long>(item.index()));
  if (const auto* l = std::get_if<TextLine>(&item)) {
    num(l->height), num(l->baseline);
    for (const TextRun& r : l->runs) {
      num(r.x), s += r.text + "|" + r.encoding + "|", bytes(r.raw);
      num(static_cast<long>(r.font)), num(r.cell_w), num(r.cell_h), num(r.wmul), num(r.hmul);
      num(r.bold), num(r.underline), num(r.reverse), num(r.double_strike), num(r.upside_down);
      num(r.rotated), num(r.spacing), bytes(r.glyph), num(r.glyph_columns);
    }
  } else if (const auto* f = std::get_if<Feed>(&item)) {
    num(f->dots);
  } else if (const auto* b = std::get_if<Barcode>(&item)) {
    num(b->m), s += b->symbology + "|", bytes(b->data);
    num(b->module), num(b->height), num(b->hri), num(static_cast<long>(b->hri_font));
    num(static_cast<long>(b->align)), num(b->left), num(b->width);
  } else if (const auto* im = std::get_if<Image>(&item)) {
    num(im->width_bytes), num(im->rows), num(im->xscale), num(im->yscale), bytes(im->bits);
    num(static_cast<long>(im->align)), num(im->left), num(im->width);
  } else if (const auto* c = std::get_if<Cut>(&item)) {
    num(c->partial), num(c->feed);
  } else if (const auto* p = std::get_if<Pulse>(&item)) {
    num(p->pin), num(p->on_ms), num(p->off_ms);
  } else if (const auto* u = std::get_if<Unknown>(&item)) {
    bytes(u->bytes), s += u->why;
  } else if (const auto* n = std::get_if<Note>(&item)) {
    s += n->name + "|" + n->value + "|", bytes(n->bytes), bytes(n->answer);
  } else if (const auto* q = std::get_if<Code2D>(&item)) {
    s += q->symbology + "|", bytes(q->data);
    num(q->module), num(q->row_height), num(q->model), num(q->ec), num(q->columns), num(q->rows);
    num(q->truncated), num(q->rectangle), num(q->layers), num(static_cast<long>(q->align));
    num(q->left), num(q->width);
  } else if (const auto* pg = std::get_if<Page>(&item)) {
    num(pg->x), num(pg->y), num(pg->width), num(pg->height), num(pg->direction);
    for (const PagePart& part : pg->parts) {
      num(part.x), num(part.y);
      s += std::visit([](const auto& w) { return Flat(Item(w)); }, part.what) + ";";
    }
  }
  return s;
}

std::vector<std::string> Interpret(PrinterSettings settings, std::span<const std::uint8_t> job,
                                   const std::vector<std::size_t>& cuts,
                                   std::vector<Item>* keep = nullptr) {
  // Each run on a printer of its own: NV pictures one run defines must not show in the next.
  NvStore nv;
  settings.nv = &nv;
  Interpreter in(settings);
  std::vector<Item> items;
  std::size_t pos = 0;
  for (std::size_t i = 0; pos < job.size(); ++i) {
    const std::size_t n = std::min(i < cuts.size() ? cuts[i] : job.size(), job.size() - pos);
    for (auto& it : in.Feed(job.subspan(pos, n))) items.push_back(std::move(it));
    pos += n;
  }
  for (auto& it : in.Finish()) items.push_back(std::move(it));
  std::vector<std::string> flat;
  for (const auto& it : items) flat.push_back(Flat(it));
  if (keep) *keep = std::move(items);
  return flat;
}

void CheckItems(const std::vector<Item>& items, std::size_t jobSize) {
  // Bytes the job's commands and text carried onto the paper: each job byte at most once. A 2D
  // symbol, an NV or downloaded picture and a page kept by ESC FF may be printed again from
  // what the printer stored: counted once per distinct stored thing.
  std::size_t carried = 0;
  std::size_t imaged = 0;
  // Pages kept by ESC FF print the same parts again: each distinct part once.
  std::vector<Item> flat;
  std::set<std::string> parts;
  for (const Item& item : items) {
    if (const auto* pg = std::get_if<Page>(&item)) {
      FUZZ_CHECK(pg->width > 0 && pg->height > 0);
      for (const PagePart& part : pg->parts) {
        FUZZ_CHECK(part.y >= 0);
        Item inner = std::visit([](const auto& w) { return Item(w); }, part.what);
        if (parts.insert(std::to_string(part.y) + Flat(inner)).second) flat.push_back(inner);
      }
    } else {
      flat.push_back(item);
    }
  }
  // Stored pictures and symbols print again from memory, at other scales too.
  std::set<std::string> stored;
  for (const Item& item : flat) {
    if (const auto* im = std::get_if<Image>(&item)) {
      if (!stored.insert("image" + std::string(im->bits.begin(), im->bits.end())).second) continue;
    }
    if (const auto* q = std::get_if<Code2D>(&item)) {
      if (!stored.insert(q->symbology + std::string(q->data.begin(), q->data.end())).second)
        continue;
    }
    if (const auto* l = std::get_if<TextLine>(&item)) {
      FUZZ_CHECK(l->height >= 0);
      for (const TextRun& r : l->runs) {
        const long points = fuzz::CountUtf8(r.text);
        FUZZ_CHECK(points >= 0);
        FUZZ_CHECK(r.raw.size() >= 1 || r.text.empty());
        FUZZ_CHECK(r.wmul >= 1 && r.hmul >= 1 && r.cell_w > 0 && r.cell_h > 0);
        FUZZ_CHECK(r.x >= 0);
        carried += r.raw.size();
      }
    } else if (const auto* b = std::get_if<Barcode>(&item)) {
      carried += b->data.size();
    } else if (const auto* im = std::get_if<Image>(&item)) {
      FUZZ_CHECK(im->width_bytes >= 0 && im->rows >= 0);
      FUZZ_CHECK(im->bits.size() ==
                 static_cast<std::size_t>(im->width_bytes) * static_cast<std::size_t>(im->rows));
      // A column image (ESC *) is turned into rows: one data byte may become eight.
      imaged += im->bits.size();
    } else if (const auto* u = std::get_if<Unknown>(&item)) {
      FUZZ_CHECK(!u->bytes.empty());
      carried += u->bytes.size();
    } else if (const auto* n = std::get_if<Note>(&item)) {
      carried += n->bytes.size();
      // An answer is a whole block: a header byte first, NUL last.
      FUZZ_CHECK(n->answer.empty() ||
                 (n->answer.size() >= 3 && n->answer.front() == 0x37 && n->answer.back() == 0x00));
    } else if (const auto* f = std::get_if<Feed>(&item)) {
      FUZZ_CHECK(f->dots >= 0);
    } else if (const auto* q = std::get_if<Code2D>(&item)) {
      FUZZ_CHECK(!q->data.empty() && q->module >= 1);
      carried += q->data.size();
    }
  }
  FUZZ_CHECK(carried <= jobSize);
  FUZZ_CHECK(imaged <= 8 * jobSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // First byte: paper width and character set; then how many cut lengths follow and the cuts;
  // the rest is the job.
  fuzz::Reader in(data, size);
  const std::uint8_t setup = in.Byte();
  const PrinterSettings settings{setup & 1 ? kDots58 : kDots80,
                                 setup & 2 ? CjkSet::kBig5 : CjkSet::kGbk};
  std::vector<std::size_t> cuts(in.Count(15));
  for (auto& c : cuts) c = in.Byte() % 32 + 1;
  const auto job = in.Rest();

  std::vector<Item> items;
  const auto whole = Interpret(settings, job, {}, &items);
  FUZZ_CHECK(Interpret(settings, job, cuts) == whole);
  FUZZ_CHECK(Interpret(settings, job, std::vector<std::size_t>(job.size(), 1)) == whole);
  CheckItems(items, job.size());
  return 0;
}
