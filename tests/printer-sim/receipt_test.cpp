// One long receipt as a shop's point-of-sale program sends it: a logo from NV memory, styled text
// in three code pages, a QR code, a PDF417, a barcode, a page-mode block and the cut. It prints
// as one picture with no unknown box, the decoder reads its codes, and its JSON lists every item.
#include <gtest/gtest.h>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QPainter>
#include <nlohmann/json.hpp>

#include "tests/printer-sim/paper_describe.h"
#include "tests/support/bytes.h"
#include "tools/printer-sim/paper/escpos_interpreter.h"
#include "tools/printer-sim/paper/paper_json.h"
#include "tools/printer-sim/paper/paper_render.h"

namespace {

// Each command as hex, in the order the program sends them.
const char* const kReceipt[] = {
    "1B40",  // ESC @
    "1C2E",  // FS .: bytes 80-FF are characters of the ESC t page
    // GS ( L fn 67: NV graphics "LG", 64 x 24 dots, raster; then centred, fn 69 prints it.
    "1D284CCB003043304C47314000180031"
    "FFFFFFFFFFFFFFFFF8000000000000019F0000000000000183E000000000000180F8000000000001801F000000"
    "0000018003E000000000018000F8000000000180001F0000000001800003E000000001800000F8000000018000"
    "001F0000000180000003E000000180000000F8000001800000001F0000018000000003E000018000000000F800"
    "0180000000001F0001800000000003E001800000000000F8018000000000001F0180000000000003E180000000"
    "000000F9FFFFFFFFFFFFFFFF",
    "1B6101", "1D284C060030454C470101",
    "1D2111"
    "4341464520524F535349"
    "0A"
    "1D2100",  // double size "CAFE ROSSI"
    "1B6100",
    "1B7413"
    "1B4501"
    "546F74616C2031322C353020"
    "D5"
    "0A"
    "1B4500",  // PC858 bold "Total 12,50 €"
    "1B7411"
    "91AFA0E1A8A1AE"
    "0A",  // PC866 "Спасибо"
    "1B7410"
    "436166"
    "E9"
    "0A",  // WPC1252 "Café"
    "1B2D01"
    "556E6465726C696E6564"
    "1B2D00"
    "0A",  // underlined
    "1D4201"
    "52455645525345"
    "1D4200"
    "0A",  // reverse
    // QR: module 5, "https://r.example/e/0042", centred.
    "1B6101", "1D286B0300314305",
    "1D286B1B0031503068747470733A2F2F722E6578616D706C652F652F30303432", "1D286B0300315130", "0A",
    // PDF417: two columns, module width 2, "TICKET 0042".
    "1D286B0300304102", "1D286B0300304302", "1D286B0E003050305449434B45542030303432",
    "1D286B0300305130", "0A",
    // CODE128 "{B0042-7731", 60 dots high, text below.
    "1D683C"
    "1D4802"
    "1D6B490B7B42303034322D37373331",
    "0A", "1B6100",
    // Page mode: a 300 x 120 area, "PAGE BLOCK" at the top, "LINE 2" at 60 dots; FF prints it.
    "1B4C"
    "1B57000000002C017800"
    "1B5400"
    "5041474520424C4F434B0A"
    "1D243C00"
    "4C494E4520320A"
    "0C",
    "1B6403"
    "1D564200",  // feed three lines, cut
};

paper::Bytes Receipt() {
  std::string hex;
  for (const char* part : kReceipt) hex += part;
  return testbytes::FromHex(hex);
}

struct Read {
  ZXing::BarcodeFormat format;
  std::string text;
};

// The decoder over one strip of the paper, white all round.
std::vector<Read> Decode(const QImage& strip) {
  QImage page(strip.width() + 80, strip.height() + 80, QImage::Format_Grayscale8);
  page.fill(255);
  {
    QPainter p(&page);
    p.drawImage(40, 40, strip);
  }
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  ZXing::ImageView view(page.constBits(), page.width(), page.height(), ZXing::ImageFormat::Lum,
                        static_cast<int>(page.bytesPerLine()));
  std::vector<Read> out;
  for (const auto& r : ZXing::ReadBarcodes(view, hints)) {
    if (r.isValid()) out.push_back({r.format(), r.text()});
  }
  return out;
}

TEST(ComposedReceipt, OnePictureNoUnknownBoxEveryItemInTheJson) {
  paper::NvStore nv;
  paper::Interpreter in({paper::kDots80, paper::CjkSet::kGbk, &nv});
  auto items = in.Feed(Receipt());
  for (auto& i : in.Finish()) items.push_back(std::move(i));
  std::vector<paper::Item> printed;
  for (auto& i : items) {
    if (paper::IsPrinted(i)) printed.push_back(std::move(i));
  }

  const nlohmann::ordered_json job = paper::JobJson(printed, paper::kDots80);
  std::vector<std::string> kinds;
  for (const auto& item : job["items"]) {
    std::string k = item["type"];
    if (k == "text") k += " " + item["text"].get<std::string>();
    if (k == "barcode" || k == "2d")
      k += " " + item["symbology"].get<std::string>() + " " + item["data"].get<std::string>();
    if (k == "image") k += " " + item["source"].get<std::string>();
    if (k == "page") {
      for (const auto& part : item["items"]) k += " [" + part["text"].get<std::string>() + "]";
    }
    kinds.push_back(k);
  }
  EXPECT_EQ(kinds,
            (std::vector<std::string>{
                "image GS ( L NV", "text CAFE ROSSI", "text Total 12,50 €", "text Спасибо",
                "text Café", "text Underlined", "text REVERSE", "2d QR https://r.example/e/0042",
                "feed", "2d PDF417 TICKET 0042", "feed", "barcode CODE128 {B0042-7731", "feed",
                "page [PAGE BLOCK] [LINE 2]", "feed", "cut"}));
  // The styles and pages each line was read in.
  const auto& lines = job["items"];
  EXPECT_EQ(lines[1]["runs"][0]["width_mul"], 2);
  EXPECT_EQ(lines[2]["runs"][0]["bold"], true);
  EXPECT_EQ(lines[2]["runs"][1]["encoding"], "CP858");
  EXPECT_EQ(lines[3]["runs"][0]["encoding"], "CP866");
  EXPECT_EQ(lines[4]["runs"][1]["encoding"], "CP1252");
  EXPECT_EQ(lines[5]["runs"][0]["underline"], 1);
  EXPECT_EQ(lines[6]["runs"][0]["reverse"], true);
  EXPECT_EQ(lines[7]["module"], 5);
  EXPECT_EQ(lines[13]["items"][1]["page_y"], 60);

  // One picture, nothing in red (the colour of what the printer did not understand).
  const QImage png = paper::RenderJob(printed, paper::kDots80);
  EXPECT_EQ(png.width(), paper::kDots80);
  int red = 0;
  for (int y = 0; y < png.height(); ++y) {
    for (int x = 0; x < png.width(); ++x) {
      const QRgb c = png.pixel(x, y);
      red += qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80;
    }
  }
  // The cut line is drawn in the mark colour too: its dashes only, across one strip.
  const QImage cut = paper::RenderItem(printed.back(), paper::kDots80);
  int cut_red = 0;
  for (int y = 0; y < cut.height(); ++y) {
    for (int x = 0; x < cut.width(); ++x) {
      const QRgb c = cut.pixel(x, y);
      cut_red += qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80;
    }
  }
  EXPECT_EQ(red, cut_red);

  // The codes as a scanner reads them off the receipt.
  for (std::size_t i : {7u, 9u, 11u}) {
    const auto found = Decode(paper::RenderItem(printed[i], paper::kDots80));
    ASSERT_EQ(found.size(), 1u) << i;
    EXPECT_EQ(found[0].text, i == 7   ? "https://r.example/e/0042"
                             : i == 9 ? "TICKET 0042"
                                      : "0042-7731");
  }
  if (const char* out = std::getenv("RECEIPT_PNG")) png.save(out);
}

}  // namespace
