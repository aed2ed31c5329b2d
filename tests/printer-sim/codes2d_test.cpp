// GS ( k 2D symbols: the settings and store/print functions read into items, and each symbol as
// drawn read back from the picture by an independent decoder at both paper widths.
#include <gtest/gtest.h>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QPainter>

#include "tests/printer-sim/paper_describe.h"
#include "tests/support/bytes.h"
#include "tools/printer-sim/paper/paper_render.h"

namespace {

using papertest::DescribeAll;
using papertest::Interpret;
using Lines = std::vector<std::string>;

struct Read {
  ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
  std::string text;
};

// The paper as a scanner held over the symbol sees it: the inked part in the middle, white all
// round, grey levels (the Aztec reader looks for the bullseye from the middle of the picture).
std::vector<Read> Decode(const QImage& printed) {
  QRect ink;
  for (int y = 0; y < printed.height(); ++y) {
    for (int x = 0; x < printed.width(); ++x) {
      if (qGray(printed.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    }
  }
  if (ink.isEmpty()) return {};
  QImage page(ink.width() + 80, ink.height() + 80, QImage::Format_Grayscale8);
  page.fill(255);
  {
    QPainter p(&page);
    p.drawImage(QPoint(40, 40), printed, ink);
  }
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  ZXing::ImageView view(page.constBits(), page.width(), page.height(), ZXing::ImageFormat::Lum,
                        static_cast<int>(page.bytesPerLine()));
  std::vector<Read> out;
  for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
    if (r.isValid()) out.push_back({r.format(), r.text()});
  }
  return out;
}

struct SymbolCase {
  const char* name;
  const char* hex;  // settings, store, print
  std::string want_item;
  ZXing::BarcodeFormat format;
  std::string data;
  int module;  // dots of the narrowest module along a row
};

void PrintTo(const SymbolCase& c, std::ostream* os) {
  *os << c.name;
}

class Symbols : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(Symbols, DecoderReadsTheStoredDataAtBothWidths) {
  const SymbolCase& c = GetParam();
  for (int width : {paper::kDots58, paper::kDots80}) {
    const auto items = Interpret(testbytes::FromHex(c.hex), width);
    ASSERT_EQ(DescribeAll(items), Lines{c.want_item}) << width;
    QImage png = paper::RenderJob(items, width);
    EXPECT_EQ(png.width(), width);
    const auto found = Decode(png);
    ASSERT_EQ(found.size(), 1u) << c.name << " at " << width << " dots";
    EXPECT_EQ(found[0].format, c.format);
    EXPECT_EQ(found[0].text, c.data);
    // The module size set is the size drawn: the narrowest dark run along any row.
    int narrowest = 1 << 20;
    for (int y = 0; y < png.height(); ++y) {
      int run = 0;
      for (int x = 0; x <= png.width(); ++x) {
        const bool dark = x < png.width() && qGray(png.pixel(x, y)) < 128;
        if (dark) {
          ++run;
        } else if (run > 0) {
          narrowest = std::min(narrowest, run);
          run = 0;
        }
      }
    }
    EXPECT_EQ(narrowest, c.module) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    GsParenK, Symbols,
    ::testing::Values(
        // Model 2, module 6, correction M, store "https://t.example/r/42?a=1", print.
        SymbolCase{"qr",
                   "1D286B040031413200"
                   "1D286B0300314306"
                   "1D286B0300314531"
                   "1D286B1D0031503068747470733A2F2F742E6578616D706C652F722F34323F613D31"
                   "1D286B0300315130",
                   "2d QR 'https://t.example/r/42?a=1' module=6 ec=1", ZXing::BarcodeFormat::QRCode,
                   "https://t.example/r/42?a=1", 6},
        // Three data columns, module width 2, rows 3 modules high, level 2, "TICKET 0042 GATE B".
        SymbolCase{"pdf417",
                   "1D286B0300304103"
                   "1D286B0300304302"
                   "1D286B0300304403"
                   "1D286B040030453032"
                   "1D286B15003050305449434B4554203030343220474154452042"
                   "1D286B0300305130",
                   "2d PDF417 'TICKET 0042 GATE B' module=2 ec=2 cols=3 rows=0 rowh=3",
                   ZXing::BarcodeFormat::PDF417, "TICKET 0042 GATE B", 2},
        // Module 4, "LOT 7731-A".
        SymbolCase{"datamatrix",
                   "1D286B0300364304"
                   "1D286B0D003650304C4F5420373733312D41"
                   "1D286B0300365130",
                   "2d DATAMATRIX 'LOT 7731-A' module=4 ec=0", ZXing::BarcodeFormat::DataMatrix,
                   "LOT 7731-A", 4},
        // Module 4, 23 % correction, "AZTEC 1234567".
        SymbolCase{"aztec",
                   "1D286B0300354304"
                   "1D286B0300354517"
                   "1D286B1000355030415A5445432031323334353637"
                   "1D286B0300355130",
                   "2d AZTEC 'AZTEC 1234567' module=4 ec=23", ZXing::BarcodeFormat::Aztec,
                   "AZTEC 1234567", 4}),
    [](const ::testing::TestParamInfo<SymbolCase>& i) { return std::string(i.param.name); });

struct Case {
  const char* name;
  const char* hex;
  Lines want;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name << " " << c.hex;
}

class Settings : public ::testing::TestWithParam<Case> {};

TEST_P(Settings, ItemsAsPrinted) {
  EXPECT_EQ(DescribeAll(Interpret(testbytes::FromHex(GetParam().hex))), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    GsParenK, Settings,
    ::testing::Values(
        // The defaults: model 2, module 3, correction L.
        Case{"qr_defaults",
             "1D286B05003150304142"
             "1D286B0300315130",
             {"2d QR 'AB' module=3 ec=0"}},
        // Printing again prints the same data; the size query is read, not printed.
        Case{"qr_twice_and_size_query",
             "1D286B040031503041"
             "1D286B0300315130"
             "1D286B0300315230"
             "1D286B0300315130",
             {"2d QR 'A' module=3 ec=0", "note 2d-size-query QR", "2d QR 'A' module=3 ec=0"}},
        Case{"print_with_nothing_stored", "1D286B0300315130", {"note 2d-nothing-stored QR"}},
        // Out of range: module 17, level 52, model 4; the setting before stays.
        Case{"qr_bad_parameters",
             "1D286B0300314311"
             "1D286B0300314534"
             "1D286B040031413400"
             "1D286B040031503041"
             "1D286B0300315130",
             {"unknown bad parameter 1D286B0300314311", "unknown bad parameter 1D286B0300314534",
              "unknown bad parameter 1D286B040031413400", "2d QR 'A' module=3 ec=0"}},
        Case{"pdf417_ratio_rows_truncated",
             "1D286B040030453105"
             "1D286B030030420A"
             "1D286B0300304601"
             "1D286B040030503041"
             "1D286B0300305130",
             {"2d PDF417 'A' module=3 ec=-5 cols=0 rows=10 rowh=3 truncated"}},
        Case{"pdf417_bad_rows_and_width",
             "1D286B0300304202"
             "1D286B0300304309",
             {"unknown bad parameter 1D286B0300304202", "unknown bad parameter 1D286B0300304309"}},
        Case{"maxicode_mode",
             "1D286B0300324134"
             "1D286B040032503041"
             "1D286B0300325130",
             {"2d MAXICODE 'A' module=3 ec=0"}},
        // A function without cn and fn, one of a symbol not drawn, and one cut short at the end.
        Case{"too_short",
             "1D286B0100314142",
             {"unknown bad parameter 1D286B010031", "line h=30 [x=0 ASCII A 1x1 'AB']"}},
        Case{"composite_not_drawn", "1D286B0300345130", {"unknown not drawn 1D286B0300345130"}},
        Case{"truncated", "1D286B1000315030", {"unknown truncated 1D286B1000315030"}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(Symbols, SymbolZintCannotMakeIsAMarkedBox) {
  // Micro QR holds at most 35 digits: 60 are refused, and the picture says so in red.
  std::string hex = "1D286B0400314133001D286B3F00315030";
  for (int i = 0; i < 60; ++i) hex += "31";
  hex += "1D286B0300315130";
  const auto items = Interpret(testbytes::FromHex(hex));
  ASSERT_EQ(items.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<paper::Code2D>(items[0]));
  QImage png = paper::RenderItem(items[0], paper::kDots80);
  bool red = false;
  for (int y = 0; y < png.height() && !red; ++y) {
    for (int x = 0; x < png.width() && !red; ++x)
      red = qRed(png.pixel(x, y)) > 150 && qGreen(png.pixel(x, y)) < 80;
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(Decode(png).empty());
}

}  // namespace
