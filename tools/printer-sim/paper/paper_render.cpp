/*
 * Paints each item as a strip of paper and stacks the strips into a picture of the job. RenderJob
 * gets its strips from RenderItem, which picks the drawing function by the item's type; RenderPage
 * calls RenderItem again for its parts. Strips are opaque, and a null image means that the item
 * takes no paper. Barcodes and 2D codes arrive as module grids from the encoders, and one that
 * cannot be encoded becomes a framed mark, so that it still shows.
 */
#include "tools/printer-sim/paper/paper_render.h"

#include <QFont>
#include <QPainter>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cstdio>

#include "tools/printer-sim/paper/barcode_modules.h"

namespace paper {

namespace {

const QColor kInk(0, 0, 0);
const QColor kPaper(255, 255, 255);
const QColor kMark(200, 0, 0);    // what the printer did not understand
const QColor kPulse(0, 70, 200);  // the drawer pulse

constexpr int kMarkHeight = 24;
constexpr std::size_t kMaxHexShown = 96;
// About 2 m of paper: a job longer than that is cut off in the picture, with a mark.
constexpr int kMaxJobDots = 16000;

// A strip is at least one dot high, because QImage makes a null image from a zero height and
// RenderJob would skip it.
QImage Blank(int width, int height) {
  QImage img(width, std::max(1, height), QImage::Format_RGB32);
  img.fill(kPaper);
  return img;
}

// The pixel size is smaller than the cell: 24 dots give 20, or 22 for CJK. Antialiasing is off
// because a printed dot is either black or white.
QFont CellFont(FontKind kind, int cell_h, bool bold) {
  QFont f(kind == FontKind::kCjk ? "WenQuanYi Micro Hei" : "DejaVu Sans Mono");
  f.setPixelSize(kind == FontKind::kCjk ? cell_h - 2 : cell_h * 5 / 6);
  f.setBold(bold);
  f.setStyleStrategy(QFont::NoAntialias);
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

// Draws each code point in its own cell and steps by the printer's cell width, not by font
// metrics, so columns line up. Cells stand on the baseline: with baseline 48 and 24-dot cells, a
// normal run starts at 24 and a double-height one at 0.
void DrawRun(QPainter& p, const TextRun& r, int line_top, int baseline) {
  const QString text = QString::fromUtf8(r.text.data(), static_cast<int>(r.text.size()));
  const int w = r.cell_w * r.wmul, h = r.cell_h * r.hmul;
  const int top = line_top + baseline - h;
  p.setFont(CellFont(r.font, r.cell_h, r.bold || r.double_strike));
  const int advance = (r.cell_w + r.spacing) * r.wmul;
  int x = r.x;
  for (char32_t cp : text.toUcs4()) {
    const QRect cell(x, top, w, h);
    if (r.reverse) p.fillRect(QRect(x, top, advance, h), kInk);
    const QColor ink = r.reverse ? kPaper : kInk;
    if (!r.glyph.empty()) {
      // The job's own character: its columns, top bit first, scaled by the multipliers.
      const int per_col = (r.cell_h + 7) / 8;
      for (int c = 0; c < r.glyph_columns; ++c) {
        for (int dy = 0; dy < r.cell_h; ++dy) {
          // With 24-dot cells a column takes 3 bytes, so dot 10 of column 2 is in byte 7 under
          // mask 0x20. Where the glyph has too few bytes, the remaining dots stay blank.
          const std::size_t at = static_cast<std::size_t>(c) * per_col + dy / 8;
          if (at < r.glyph.size() && (r.glyph[at] & (0x80 >> (dy % 8)))) {
            p.fillRect(x + c * r.wmul, top + dy * r.hmul, r.wmul, r.hmul, ink);
          }
        }
      }
    } else if (cp == 0xFFFD) {
      // A byte that stands for no character: an empty frame, as a printer prints a missing glyph.
      p.setPen(ink);
      p.drawRect(cell.adjusted(2, 2, -3, -3));
    } else {
      // Scaling is set before turning, so the character is turned inside its unscaled cell and the
      // multipliers then stretch the result along the paper's axes. restore keeps this from
      // reaching the next character.
      p.save();
      p.translate(x, top);
      p.scale(r.wmul, r.hmul);
      // ESC { turns the character over, ESC V a quarter turn clockwise, about the cell's middle.
      const int turn = (r.upside_down ? 180 : 0) + (r.rotated ? 90 : 0);
      if (turn != 0) {
        p.translate(r.cell_w / 2.0, r.cell_h / 2.0);
        p.rotate(turn);
        p.translate(-r.cell_w / 2.0, -r.cell_h / 2.0);
      }
      p.setPen(ink);
      p.drawText(QRect(0, 0, r.cell_w, r.cell_h), Qt::AlignCenter, QString::fromUcs4(&cp, 1));
      p.restore();
    }
    // Drawn outside the transform, so it lies along the bottom of the cell even when the character
    // is turned, and it runs on through the spacing.
    if (r.underline > 0) p.fillRect(x, top + h - r.underline, advance, r.underline, ink);
    x += advance;
  }
}

QImage RenderLine(const TextLine& line, int width) {
  QImage img = Blank(width, line.height);
  QPainter p(&img);
  for (const TextRun& r : line.runs) DrawRun(p, r, 0, line.baseline);
  return img;
}

// In an area of 576 dots with left 0, a 200-dot symbol starts at 188 when centred and at 376 when
// right-aligned. One wider than the area starts at left and runs off to the right.
int XFor(Align align, int left, int area, int w) {
  int x = left;
  if (align == Align::kCenter) x += std::max(0, (area - w) / 2);
  if (align == Align::kRight) x += std::max(0, area - w);
  return x;
}

QImage RenderMark(const QColor& color, const QString& label, int width, bool frame) {
  QFont f("DejaVu Sans Mono");
  f.setPixelSize(14);
  QFontMetrics fm(f);
  // The wrapped label is measured first, since the strip's height follows from it. The width must
  // match the rectangle given to drawText below, or the lines would break elsewhere; 10000 is only
  // room to grow downwards.
  const QRect bounds = fm.boundingRect(QRect(0, 0, width - 12, 10000), Qt::TextWrapAnywhere, label);
  QImage img = Blank(width, std::max(kMarkHeight, bounds.height() + 10));
  QPainter p(&img);
  p.setFont(f);
  p.setPen(color);
  if (frame) p.drawRect(QRect(1, 1, width - 3, img.height() - 3));
  p.drawText(QRect(6, 5, width - 12, img.height() - 10), Qt::TextWrapAnywhere, label);
  return img;
}

QString HexOf(const Bytes& bytes) {
  QString s;
  const std::size_t shown = std::min(bytes.size(), kMaxHexShown);
  for (std::size_t i = 0; i < shown; ++i) {
    char b[4];
    std::snprintf(b, sizeof b, i + 1 < shown ? "%02X " : "%02X", bytes[i]);
    s += b;
  }
  if (shown < bytes.size()) s += QString(" ... (%1 bytes)").arg(bytes.size());
  return s;
}

QImage RenderBarcode(const Barcode& b, int width) {
  BarcodeModules m = EncodeBarcode(b);
  if (m.dark.empty()) {
    return RenderMark(
        kMark, QString::fromStdString("barcode not printed: " + m.error) + "\n" + HexOf(b.data),
        width, true);
  }
  const int bars_w = static_cast<int>(m.dark.size()) * b.module;
  const int hri_h = b.hri_font == FontKind::kB ? 17 : 24;
  const bool above = b.hri & 1, below = b.hri & 2;
  const int top = above ? hri_h + 2 : 0;
  // Each text line shown adds its height and a gap of 2: bars of 162 dots with font A text above
  // and below make 26 + 162 + 26 = 214.
  QImage img = Blank(width, top + b.height + (below ? hri_h + 2 : 0));
  QPainter p(&img);
  const int x0 = XFor(b.align, b.left, b.width, bars_w);
  for (std::size_t i = 0; i < m.dark.size(); ++i) {
    if (m.dark[i]) p.fillRect(x0 + static_cast<int>(i) * b.module, top, b.module, b.height, kInk);
  }
  if (above || below) {
    p.setPen(kInk);
    p.setFont(CellFont(b.hri_font, hri_h, false));
    const QString text = QString::fromUtf8(m.text.c_str());
    if (above) p.drawText(QRect(x0, 0, bars_w, hri_h), Qt::AlignHCenter | Qt::AlignBottom, text);
    if (below) {
      p.drawText(QRect(x0, top + b.height + 2, bars_w, hri_h), Qt::AlignHCenter | Qt::AlignTop,
                 text);
    }
  }
  return img;
}

QImage RenderCode2D(const Code2D& c, int width) {
  SymbolModules m = Encode2D(c);
  if (m.dark.empty()) {
    return RenderMark(
        kMark, QString::fromStdString("2D code not printed: " + m.error) + "\n" + HexOf(c.data),
        width, true);
  }
  // Odd rows of a hexagon symbol sit half a module to the right, 4 dots for a module of 8. The
  // width grows by the same amount, so that alignment counts the shifted rows too.
  const int shift = m.hexagons ? m.module_dots / 2 : 0;
  const int w = m.columns * m.module_dots + shift;
  int h = 0;
  for (int d : m.row_dots) h += d;
  QImage img = Blank(width, std::min(h, kMaxJobDots));
  QPainter p(&img);
  const int x0 = XFor(c.align, c.left, c.width, w);
  int y = 0;
  for (int r = 0; r < m.rows; ++r) {
    const int dx = (m.hexagons && (r & 1)) ? shift : 0;
    for (int col = 0; col < m.columns; ++col) {
      if (m.dark[static_cast<std::size_t>(r) * m.columns + col]) {
        p.fillRect(x0 + dx + col * m.module_dots, y, m.module_dots, m.row_dots[r], kInk);
      }
    }
    y += m.row_dots[r];
  }
  return img;
}

QImage RenderImage(const Image& im, int width) {
  // One bit per dot: build the image at its own size, then scale by whole dots.
  QImage bits(im.width_bytes * 8, std::max(1, im.rows), QImage::Format_Mono);
  bits.setColor(0, kPaper.rgb());
  bits.setColor(1, kInk.rgb());
  bits.fill(0);
  for (int y = 0; y < im.rows; ++y) {
    // Copied row by row because QImage pads each line to 4 bytes: 5 bytes of data sit in an 8-byte
    // line. Format_Mono takes the high bit as leftmost, as Image does, so the bytes go in
    // unchanged. im.bits must hold rows x width_bytes bytes.
    uchar* line = bits.scanLine(y);
    const std::size_t from = static_cast<std::size_t>(y) * im.width_bytes;
    std::copy(im.bits.begin() + static_cast<std::ptrdiff_t>(from),
              im.bits.begin() + static_cast<std::ptrdiff_t>(from + im.width_bytes), line);
  }
  const int w = im.width_bytes * 8 * im.xscale;
  QImage img = Blank(width, std::min(im.rows * im.yscale, kMaxJobDots));
  QPainter p(&img);
  const int x0 = XFor(im.align, im.left, im.width, w);
  // Drawn at its full scaled height even when the strip was capped, so a long image is cropped and
  // not squeezed.
  p.drawImage(QRect(x0, 0, w, im.rows * im.yscale), bits);
  return img;
}

QImage RenderCut(const Cut& c, int width) {
  // The feed comes first as white paper: a feed of 30 makes a strip 54 high with the dashed line
  // at 42.
  QImage img = Blank(width, c.feed + kMarkHeight);
  QPainter p(&img);
  QPen pen(kMark);
  pen.setStyle(Qt::DashLine);
  pen.setWidth(2);
  p.setPen(pen);
  const int y = c.feed + kMarkHeight / 2;
  p.drawLine(0, y, width, y);
  QFont f("DejaVu Sans Mono");
  f.setPixelSize(12);
  p.setFont(f);
  p.drawText(QRect(0, c.feed, width - 4, kMarkHeight / 2), Qt::AlignRight | Qt::AlignVCenter,
             c.partial ? "partial cut" : "full cut");
  return img;
}

}  // namespace

// Page mode: the parts drawn into the page area, the area turned for its print direction, and
// the result put at the area's place across the paper.
QImage RenderPage(const Page& page, int width) {
  const bool across = page.direction == 1 || page.direction == 3;
  // Turned a quarter, the area's height runs across the paper.
  const int area_w = across ? page.height : page.width;
  const int area_h = across ? page.width : page.height;
  QImage area = Blank(std::max(1, page.width), std::max(1, page.height));
  int bottom = 0;
  {
    // The inner block ends this painter before area is replaced below; a QImage must not be
    // reassigned while a painter is active on it.
    QPainter p(&area);
    for (const PagePart& part : page.parts) {
      QImage strip =
          std::visit([&](const auto& what) -> QImage { return RenderItem(Item(what), page.width); },
                     part.what);
      if (strip.isNull()) continue;
      // Strips are opaque, so where parts overlap the later one covers the earlier, with its white
      // as well.
      p.drawImage(part.x, part.y, strip);
      bottom = std::max(bottom, part.y + strip.height());
    }
  }
  // Upright, the page is printed only as long as what it holds; turned, it is printed whole.
  if (page.direction == 0)
    area = area.copy(0, 0, area.width(), std::max(1, std::min(bottom, area.height())));
  QTransform turn;
  // Positive angles turn clockwise, so -90 makes text run from bottom to top. A quarter turn swaps
  // the sides: 576 x 400 becomes 400 x 576.
  turn.rotate(page.direction == 1 ? -90 : page.direction == 2 ? 180 : page.direction == 3 ? 90 : 0);
  if (page.direction != 0) area = area.transformed(turn);
  (void)area_w;
  (void)area_h;
  QImage img = Blank(width, area.height() + (page.direction == 0 ? 0 : page.y));
  QPainter p(&img);
  p.drawImage(std::min(page.x, std::max(0, width - 1)), page.direction == 0 ? 0 : page.y, area);
  return img;
}

QImage RenderItem(const Item& item, int width) {
  if (const auto* code = std::get_if<Code2D>(&item)) return RenderCode2D(*code, width);
  if (const auto* page = std::get_if<Page>(&item)) return RenderPage(*page, width);
  if (const auto* line = std::get_if<TextLine>(&item)) return RenderLine(*line, width);
  if (const auto* feed = std::get_if<Feed>(&item)) {
    // The null image lets RenderJob skip an empty feed, where Blank would still add one dot.
    return feed->dots > 0 ? Blank(width, std::min(feed->dots, kMaxJobDots)) : QImage();
  }
  if (const auto* b = std::get_if<Barcode>(&item)) return RenderBarcode(*b, width);
  if (const auto* im = std::get_if<Image>(&item)) return RenderImage(*im, width);
  if (const auto* c = std::get_if<Cut>(&item)) return RenderCut(*c, width);
  if (const auto* pulse = std::get_if<Pulse>(&item)) {
    return RenderMark(kPulse,
                      QString("drawer pulse: pin %1, on %2 ms, off %3 ms")
                          .arg(pulse->pin)
                          .arg(pulse->on_ms)
                          .arg(pulse->off_ms),
                      width, true);
  }
  if (const auto* u = std::get_if<Unknown>(&item)) {
    return RenderMark(kMark, QString::fromStdString(u->why) + ": " + HexOf(u->bytes), width, true);
  }
  return QImage();
}

// Works in two passes: the strips are kept until the total height is known, then painted into one
// picture.
QImage RenderJob(const std::vector<Item>& items, int width) {
  std::vector<QImage> strips;
  int height = 0;
  for (const Item& item : items) {
    QImage s = RenderItem(item, width);
    if (s.isNull()) continue;
    // The strip that would pass the limit is replaced by the mark and the later items are dropped.
    // At height 15990 a 30-dot line ends the picture, while a 10-dot one still fits. The mark's
    // own height is not held to the limit, so the picture can end a little above kMaxJobDots.
    if (height + s.height() > kMaxJobDots) {
      s = RenderMark(kMark, "paper ends here: the job is longer than the picture may be", width,
                     true);
      height += s.height();
      strips.push_back(std::move(s));
      break;
    }
    height += s.height();
    strips.push_back(std::move(s));
  }
  QImage job = Blank(width, height);
  QPainter p(&job);
  int y = 0;
  for (const QImage& s : strips) {
    p.drawImage(0, y, s);
    y += s.height();
  }
  return job;
}

}  // namespace paper
