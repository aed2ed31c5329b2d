// The paper as drawn: every symbology Tillora offers, read back from the picture by an independent
// decoder (zbar); the test page on a Big5 printer; random and cut-short streams.
#include <gtest/gtest.h>
#include <zbar.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <chrono>
#include <random>
#include <thread>

#include "tests/printer-sim/paper_describe.h"
#include "tests/support/bytes.h"
#include "tillora/protocol/Barcode.h"
#include "tillora/protocol/TestPage.h"
#include "tools/printer-sim/paper/escpos_interpreter.h"
#include "tools/printer-sim/paper/paper_render.h"
#include "tools/printer-sim/paper_window.h"

using namespace tillora;

namespace {

using namespace zbar;

using papertest::Interpret;

struct Decoded {
  std::string type;
  std::string data;
};

// The printed paper seen by a scanner: the paper around the printable width is white too.
std::vector<Decoded> Scan(const QImage& printed) {
  QImage page(printed.width() + 80, printed.height() + 80, QImage::Format_Grayscale8);
  page.fill(255);
  {
    QPainter p(&page);
    p.drawImage(40, 40, printed);
  }
  std::vector<unsigned char> raw;
  for (int y = 0; y < page.height(); ++y) {
    const uchar* line = page.constScanLine(y);
    raw.insert(raw.end(), line, line + page.width());
  }
  zbar_image_scanner_t* scanner = zbar_image_scanner_create();
  zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
  zbar_image_scanner_set_config(scanner, ZBAR_UPCA, ZBAR_CFG_ENABLE, 1);
  zbar_image_t* image = zbar_image_create();
  zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar_image_set_size(image, static_cast<unsigned>(page.width()),
                      static_cast<unsigned>(page.height()));
  zbar_image_set_data(image, raw.data(), raw.size(), nullptr);
  zbar_scan_image(scanner, image);
  std::vector<Decoded> out;
  for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s)) {
    out.push_back({zbar_get_symbol_name(zbar_symbol_get_type(s)), zbar_symbol_get_data(s)});
  }
  zbar_image_destroy(image);
  zbar_image_scanner_destroy(scanner);
  return out;
}

std::string WithCheckDigit(const std::string& digits) {
  int sum = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int d = digits[digits.size() - 1 - i] - '0';
    sum += (i % 2 == 0) ? 3 * d : d;
  }
  return digits + static_cast<char>('0' + (10 - sum % 10) % 10);
}

struct SymbologyCase {
  std::size_t row;         // Tillora's barcode list
  std::string hex_sample;  // the sample loaded while HEX is ticked
  std::string zbar_type;
  std::string want;  // what the scanner reads
};

void PrintTo(const SymbologyCase& c, std::ostream* os) {
  *os << c.hex_sample;
}

class EverySymbology : public ::testing::TestWithParam<SymbologyCase> {};

TEST_P(EverySymbology, ScannerReadsWhatWasSent) {
  const SymbologyCase& c = GetParam();
  const auto& row = kBarcodeSymbologies[c.row];
  const Bytes data = ParseBarcodeData(c.hex_sample, true);
  // The job as Tillora sends it: the height box's default, then the barcode and its text line.
  Bytes job = BuildBarHeightCommand(162);
  for (const Bytes& part : {BuildBarcodeCommand(row.type, data),
                            BuildBarcodeTextLine(row.label, ShownData(row, data))}) {
    job.insert(job.end(), part.begin(), part.end());
  }
  for (int width : {paper::kDots58, paper::kDots80}) {
    auto items = Interpret(job, width);
    ASSERT_FALSE(items.empty());
    ASSERT_TRUE(std::holds_alternative<paper::Barcode>(items[0])) << papertest::Describe(items[0]);
    QImage png = paper::RenderJob(items, width);
    EXPECT_EQ(png.width(), width);
    auto found = Scan(png);
    ASSERT_EQ(found.size(), 1u) << row.label << " at " << width << " dots";
    EXPECT_EQ(found[0].type, c.zbar_type);
    EXPECT_EQ(found[0].data, c.want) << row.label;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tillora, EverySymbology,
    ::testing::Values(SymbologyCase{0, "37 31 30 31 32 33 34 35 36 37 38", "UPC-A",
                                    WithCheckDigit("71012345678")},
                      SymbologyCase{1, "34 37 31 30 31 32 33 34 35 36 37 38", "EAN-13",
                                    WithCheckDigit("471012345678")},
                      SymbologyCase{2, "34 37 31 30 31 32 33", "EAN-8", WithCheckDigit("4710123")},
                      SymbologyCase{3, "30 31 32 33 34", "CODE-39", "01234"},
                      SymbologyCase{4, "31 32 33 34 35 36", "I2/5", "123456"},
                      SymbologyCase{5, "41 31 32 33 34 35 36 41", "Codabar", "A123456A"},
                      SymbologyCase{6, "7b 42 32 33 34 35 36", "CODE-128", "23456"}),
    [](const ::testing::TestParamInfo<SymbologyCase>& i) {
      return std::string(kBarcodeSymbologies[i.param.row].label);
    });

TEST(Barcode, ModuleWidthHeightAndHumanReadableLine) {
  // GS w 2, GS h 50, GS H 2 (below): the bars are 50 dots high, the text under them.
  const Bytes job = testbytes::FromHex(
      "1D77021D68321D48021D6B4907"
      "7B42323334353600");
  auto items = Interpret(job, paper::kDots80);
  ASSERT_TRUE(std::holds_alternative<paper::Barcode>(items[0]));
  QImage strip = paper::RenderItem(items[0], paper::kDots80);
  EXPECT_EQ(strip.height(), 50 + 2 + 24);
  // The narrowest bar is 2 dots: every run of black along a row through the bars is even.
  const int y = 25;
  int run = 0, narrowest = 1000;
  for (int x = 0; x < strip.width(); ++x) {
    const bool dark = qGray(strip.pixel(x, y)) < 128;
    if (dark) ++run;
    if (!dark && run > 0) {
      narrowest = std::min(narrowest, run);
      run = 0;
    }
  }
  EXPECT_EQ(narrowest, 2);
  int ink_below = 0;
  for (int yy = 53; yy < strip.height(); ++yy) {
    for (int x = 0; x < strip.width(); ++x) ink_below += qGray(strip.pixel(x, yy)) < 128;
  }
  EXPECT_GT(ink_below, 50) << "no human-readable line under the bars";
}

TEST(Barcode, DataTheSymbologyRefusesIsAMarkedBox) {
  // UPC-A with letters: the printer prints nothing readable; the paper says why.
  auto items = Interpret(testbytes::FromHex("1D6B410341424300"), paper::kDots80);
  ASSERT_TRUE(std::holds_alternative<paper::Barcode>(items[0]));
  QImage strip = paper::RenderItem(items[0], paper::kDots80);
  EXPECT_TRUE(Scan(strip).empty());
  bool red = false;
  for (int x = 0; x < strip.width() && !red; ++x)
    red = qRed(strip.pixel(x, 1)) > 150 && qGreen(strip.pixel(x, 1)) < 80;
  EXPECT_TRUE(red);
}

std::string LineText(const paper::TextLine& line) {
  std::string s;
  for (const auto& r : line.runs) s += r.text;
  return s;
}

TEST(TestPage, Big5HeaderAndCodePagesAsTheBig5PrinterPrintsThem) {
  const Bytes page = BuildTestPage(2016, 1, 5, 8, 7, 6);
  auto items = Interpret(page, paper::kDots80, paper::CjkSet::kBig5);
  std::vector<std::string> texts;
  std::vector<const paper::TextLine*> lines;
  for (const auto& item : items) {
    if (const auto* l = std::get_if<paper::TextLine>(&item)) {
      texts.push_back(LineText(*l));
      lines.push_back(l);
    }
  }
  const std::vector<std::string> header = {"聯機測試",
                                           "技術指標﹕",
                                           "＊ 打印寬度﹕ 72mm",
                                           "＊ 打印速度﹕ 230mm/S",
                                           "＊ 打印密度﹕ 576dot/L,512dot/L",
                                           "＊ 使用壽命﹕ 100KM",
                                           "＊ 電源要求﹕ 24VDC/2.5A",
                                           "＊ 串行接口﹕ 4800bps/9600bps/19200bps/",
                                           "      384OObps,N,8,1;DB25/MALE",
                                           "＊ 並行接口﹕ CENTRONIC; IEEE 1284-B/FEM",
                                           "      ALE"};
  ASSERT_GE(texts.size(), header.size());
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + header.size()), header);
  // The title: Big5, double width and height, centred on 576 dots.
  const paper::TextRun& title = lines[0]->runs.at(0);
  EXPECT_EQ(title.encoding, "BIG5");
  EXPECT_EQ(title.wmul, 2);
  EXPECT_EQ(title.hmul, 2);
  EXPECT_EQ(title.x, (576 - 4 * 48) / 2);
  // The printer data lines under the title start at the first tab stop.
  EXPECT_EQ(lines[2]->runs.at(0).x, 96);

  // Each code page section: its title, then bytes 80-FF read in that page (not as Big5). A page
  // number the printer's table lacks (6-10, 21) leaves the page before it in force.
  std::vector<int> pages;
  for (int n = 0; n <= 10; ++n) pages.push_back(n);
  for (int n = 16; n <= 21; ++n) pages.push_back(n);
  std::size_t at = header.size();
  std::string in_force = "CP437";
  for (int n : pages) {
    while (at < texts.size() && texts[at] != "code page " + std::to_string(n)) ++at;
    ASSERT_LT(at + 1, texts.size()) << "no section for code page " << n;
    const paper::TextRun& table = lines[at + 1]->runs.at(0);
    if (!paper::CodePageName(n).empty()) in_force = paper::CodePageName(n);
    EXPECT_EQ(table.encoding, in_force) << n;
    EXPECT_EQ(table.raw.front(), 0x80) << n;
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), "2016-1-5 8:7:6"), texts.end());
  // The closing line, double width, then the one cut.
  int cuts = 0;
  for (const auto& item : items) cuts += std::holds_alternative<paper::Cut>(item);
  EXPECT_EQ(cuts, 1);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "*** completed ***"), texts.end());

  QImage png = paper::RenderJob(items, paper::kDots80);
  EXPECT_EQ(png.width(), 576);
  EXPECT_GT(png.height(), 1000);
}

TEST(PaperWindow, RollGrowsFromThePrintersThreadNewestInView) {
  printersim::PaperWindow window("paper", paper::kDots58);
  window.resize(480, 300);
  window.show();
  auto* roll = window.widget();
  const int before = roll->height();
  const auto items = Interpret(testbytes::FromHex("1B40414243440A1B6414"
                                                  "1D564200"
                                                  "45460A"),
                               paper::kDots58);
  // The printer loop runs on a thread of its own and hands the items over from there.
  std::thread printer([&] { window.Printed(printersim::JobInfo{1, "9100", 1, ""}, items); });
  printer.join();
  for (int i = 0; i < 50 && roll->height() <= before + 30; ++i) QCoreApplication::processEvents();
  // Line, feed, cut mark, line: every printed item is on the roll.
  int expected = 0;
  for (const auto& item : items) {
    QImage strip = paper::RenderItem(item, paper::kDots58);
    if (!strip.isNull()) expected += strip.height();
  }
  EXPECT_EQ(roll->height(), expected);
  QCoreApplication::processEvents();
  EXPECT_EQ(window.verticalScrollBar()->value(), window.verticalScrollBar()->maximum());
  EXPECT_GT(window.verticalScrollBar()->maximum(), 0);
}

// Random bytes, biased towards command prefixes, and the test page cut short at many places:
// every stream gives items and a picture, and the whole run stays within its time.
TEST(Fuzz, RandomAndCutShortStreamsNeverBreakThePrinter) {
  const auto start = std::chrono::steady_clock::now();
  std::mt19937 rng(20261215);
  const std::uint8_t prefixes[] = {0x1B, 0x1D, 0x1C, 0x1F, 0x10, 0x0A, 0x09, 0x00};
  std::vector<Bytes> streams;
  for (int i = 0; i < 150; ++i) {
    Bytes s(rng() % 600);
    for (auto& b : s) b = (rng() % 4 == 0) ? prefixes[rng() % 8] : static_cast<std::uint8_t>(rng());
    streams.push_back(std::move(s));
  }
  const Bytes page = BuildTestPage(2026, 12, 15, 10, 0, 0);
  for (std::size_t cut = 0; cut < page.size(); cut += 97) {
    streams.emplace_back(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  for (const Bytes& s : streams) {
    paper::Interpreter in(
        {paper::kDots58, (s.size() % 2) ? paper::CjkSet::kBig5 : paper::CjkSet::kGbk});
    std::vector<paper::Item> items;
    for (std::size_t i = 0; i < s.size();) {
      const std::size_t n = std::min<std::size_t>(1 + rng() % 64, s.size() - i);
      auto part = in.Feed(std::span(s).subspan(i, n));
      items.insert(items.end(), part.begin(), part.end());
      i += n;
    }
    auto rest = in.Finish();
    items.insert(items.end(), rest.begin(), rest.end());
    QImage png = paper::RenderJob(items, paper::kDots58);
    ASSERT_EQ(png.width(), paper::kDots58);
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(png.save(&buf, "PNG", paper::kPngQuality));
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(150));
}

}  // namespace
