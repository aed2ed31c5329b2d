// The command families a point-of-sale program sends beyond plain text, each a table of byte
// streams written from the command descriptions with the items they must make: text styles and
// positions, graphics in the print buffer and in NV memory, page mode, the real-time commands
// (read, never printed), and the ESC t code pages character by character against iconv.
#include <gtest/gtest.h>
#include <iconv.h>

#include "tests/printer-sim/paper_describe.h"
#include "tests/support/bytes.h"
#include "tools/printer-sim/paper/charsets.h"
#include "tools/printer-sim/paper/escpos_interpreter.h"
#include "tools/printer-sim/paper/nv_store.h"

namespace {

using papertest::DescribeAll;
using Lines = std::vector<std::string>;

// One job on a printer of its own (its own NV memory), fed in one piece and byte by byte: the
// two must agree.
Lines PrintJob(const std::string& hex, int width = paper::kDots80) {
  const paper::Bytes job = testbytes::FromHex(hex);
  paper::NvStore whole_nv, bytewise_nv;
  paper::Interpreter whole({width, paper::CjkSet::kGbk, &whole_nv});
  auto items = whole.Feed(job);
  for (auto& i : whole.Finish()) items.push_back(std::move(i));
  paper::Interpreter bytewise({width, paper::CjkSet::kGbk, &bytewise_nv});
  std::vector<paper::Item> pieces;
  for (std::uint8_t b : job) {
    for (auto& i : bytewise.Feed(std::span(&b, 1))) pieces.push_back(std::move(i));
  }
  for (auto& i : bytewise.Finish()) pieces.push_back(std::move(i));
  EXPECT_EQ(DescribeAll(pieces), DescribeAll(items)) << "byte by byte: " << hex;
  return DescribeAll(items);
}

struct Case {
  const char* name;
  const char* hex;
  Lines want;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name << " " << c.hex;
}

class Family : public ::testing::TestWithParam<Case> {};

TEST_P(Family, ItemsAsPrinted) {
  EXPECT_EQ(PrintJob(GetParam().hex), GetParam().want);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& i) {
  return i.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Text, Family,
    ::testing::Values(
        // ESC G double strike is its own style, apart from ESC E bold.
        Case{"double_strike",
             "1B4701411B4700420A",
             {"line h=30 [x=0 ASCII A 1x1 ds 'A'] [x=12 ASCII A 1x1 'B']"}},
        // ESC M 2: font C, 9 dots wide, 24 high.
        Case{"font_c",
             "1B4D0241421B4D30430A",
             {"line h=30 [x=0 ASCII C 1x1 'AB'] [x=18 ASCII A 1x1 'C']"}},
        // ESC SP 3: three dots right of each character, doubled with double width.
        Case{"char_spacing",
             "1B2003414242"
             "1D2110"
             "430A",
             {"line h=30 [x=0 ASCII A 1x1 sp3 'ABB'] [x=45 ASCII A 2x1 sp3 'C']"}},
        Case{"upside_down_and_rotated",
             "1B7B01411B7B001B5601421B5630430A",
             {"line h=30 [x=0 ASCII A 1x1 upside 'A'] [x=12 ASCII A 1x1 rot 'B'] [x=24 ASCII A 1x1 "
              "'C']"}},
        Case{"reverse",
             "1D420141"
             "1D4200420A",
             {"line h=30 [x=0 ASCII A 1x1 rev 'A'] [x=12 ASCII A 1x1 'B']"}},
        // ESC R 2 (Germany): 40 5B 5C 5D 7B 7C 7D 7E are § Ä Ö Ü ä ö ü ß; 23 and 41 stay.
        Case{"intl_germany",
             "1B5202405B5C5D7B7C7D7E23410A",
             {"line h=30 [x=0 ASCII A 1x1 '§ÄÖÜäöüß#A']"}},
        Case{"intl_uk_pound_then_usa",
             "1B520323"
             "1B520023"
             "0A",
             {"line h=30 [x=0 ASCII A 1x1 '£#']"}},
        Case{"intl_out_of_range",
             "1B5210230A",
             {"note intl-set-unknown 16", "line h=30 [x=0 ASCII A 1x1 '#']"}},
        // ESC $ 100 dots, ESC \ back 40: positions from the area's left edge.
        Case{"absolute_and_relative_position",
             "1B24640041"
             "1B5CD8FF420A",
             {"line h=30 [x=100 ASCII A 1x1 'A'] [x=72 ASCII A 1x1 'B']"}},
        Case{"position_beyond_area_ignored",
             "1B24E80341"
             "0A",
             {"line h=30 [x=0 ASCII A 1x1 'A']"}},
        // Margin 60, width 240, centred: four characters (48 dots) stand at 60 + (240 - 48) / 2.
        Case{"margin_width_centred",
             "1D4C3C001D57F0001B610141424344"
             "0A",
             {"line h=30 [x=156 ASCII A 1x1 'ABCD']"}},
        Case{"right_under_margin", "1D4C64001B6132410A", {"line h=30 [x=564 ASCII A 1x1 'A']"}},
        // ESC & defines 'A' (2 columns) for font A; ESC % 1 prints it instead of the font's.
        Case{"user_defined",
             "1B2603414102FFFFFF8181811B250141420A",
             {"line h=30 [x=0 USER A 1x1 user2 'A'] [x=12 ASCII A 1x1 'B']"}},
        Case{"user_defined_off_and_cancelled",
             "1B2603414102FFFFFF818181"
             "41"
             "1B2501"
             "1B3F41"
             "410A",
             {"line h=30 [x=0 ASCII A 1x1 'AA']"}},
        Case{"user_defined_bad_range", "1B2603207F", {"unknown bad parameter 1B2603207F"}},
        // Tab stops 4 and 10 (columns of 12 dots), then a third HT has no stop left.
        Case{"tabs",
             "1B4404 0A00 4109 4209 43 0A",
             {"line h=30 [x=0 ASCII A 1x1 'A'] [x=48 ASCII A 1x1 'B'] [x=120 ASCII A 1x1 'C']"}},
        Case{"line_spacing",
             "1B3350410A1B32420A",
             {"line h=80 [x=0 ASCII A 1x1 'A']", "line h=30 [x=0 ASCII A 1x1 'B']"}},
        // Control bytes that are no command: logged, not drawn, the text around them whole.
        Case{"ignored_controls",
             "41071E42"
             "0A",
             {"note ignored-control 07", "note ignored-control 1E",
              "line h=30 [x=0 ASCII A 1x1 'AB']"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Graphics, Family,
    ::testing::Values(
        // GS ( L fn 112: 16 x 2 dots into the print buffer; fn 50 prints it, once.
        Case{"buffer_raster",
             "1D284C0E0030703001013110000200FF000FF0"
             "1D284C02003032"
             "1D284C02003032",
             {"image 16x2 (GS ( L)", "note no-buffer-graphics"}},
        // GS 8 L: the same function with a four-byte length; 2 x 2 times.
        Case{"gs8l_scaled",
             "1D384C0B00000030703002023108000100AA"
             "1D284C02003032",
             {"image 8x1 scale 2x2 (GS ( L)"}},
        Case{"buffer_column",
             "1D284C0C00307130010131020008008001"
             "1D284C02003032",
             {"image 8x8 (GS ( L)"}},
        // NV graphics: define "L1", list the keys, print twice as wide, erase, print no more.
        Case{"nv_define_print_erase",
             "1D284C0D003043304C31310800020031FF81"
             "1D284C040030404B43"
             "1D284C060030454C310201"
             "1D284C040030424C31"
             "1D284C060030454C310201",
             {"note nv-define L1", "note nv-key-list L1", "image 8x2 scale 2x1 (GS ( L NV)",
              "note nv-erase L1", "note nv-key-undefined L1"}},
        Case{"nv_capacity", "1D284C02003030", {"note nv-capacity-query 262144"}},
        Case{"nv_undefined_key", "1D284C060030455A5A0101", {"note nv-key-undefined ZZ"}},
        // The data is one byte short of 16 x 2 dots: the function is shown, the next text read.
        Case{"buffer_raster_short_data",
             "1D284C0B0030703001013110000200FF"
             "41",
             {"unknown bad parameter 1D284C0B0030703001013110000200FF",
              "line h=30 [x=0 ASCII A 1x1 'A']"}},
        Case{"gs8l_length_too_small",
             "1D384C01000000"
             "30",
             {"unknown bad parameter 1D384C01000000", "line h=30 [x=0 ASCII A 1x1 '0']"}},
        // FS q: one NV bit image of 8 x 8 dots; FS p 1 prints it, FS p 2 is not defined.
        Case{"fs_q_fs_p",
             "1C710101000100FFFFFFFFFFFFFFFF"
             "1C700100"
             "1C700200",
             {"note nv-bit-images 1", "image 8x8 (FS p)", "note nv-image-undefined 2"}},
        // GS *: 8 x 8 dots downloaded; GS / 3 prints it four times as large.
        Case{"downloaded",
             "1D2A01018080808080808080"
             "1D2F03",
             {"image 8x8 scale 2x2 (GS /)"}},
        Case{"downloaded_none", "1D2F00", {"note no-downloaded-image"}},
        Case{"gs_slash_bad", "1D2F04", {"unknown bad parameter 1D2F04"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    PageMode, Family,
    ::testing::Values(
        // ESC L, area 200 x 100 at (10, 0), direction 0; a line; GS $ 60; a line; FF prints.
        Case{"page_composed",
             "1B4C"
             "1B570A000000C8006400"
             "1B5400"
             "41420A"
             "1D243C00"
             "430A"
             "0C",
             {"page 10,0 200x100 dir=0 {y=0 line h=30 [x=0 ASCII A 1x1 'AB']} {y=60 line h=30 [x=0 "
              "ASCII A 1x1 'C']}"}},
        // ESC T 1 turns the page; ESC FF prints and keeps it, CAN empties it, FF prints it empty.
        Case{"page_kept_then_cancelled",
             "1B4C1B5431410A1B0C180C",
             {"page 0,0 576x1662 dir=1 {y=0 line h=30 [x=0 ASCII A 1x1 'A']}",
              "page 0,0 576x1662 dir=1"}},
        // ESC S back to standard mode: the page is dropped, later text prints as usual.
        Case{"page_dropped", "1B4C410A1B53420A", {"line h=30 [x=0 ASCII A 1x1 'B']"}},
        // A page the job never ended with FF is not printed; the log says so.
        Case{"page_never_printed", "1B4C410A", {"note page-not-printed 1"}},
        Case{"page_area_too_wide",
             "1B57000000000000FF0164",
             {"unknown bad parameter 1B57000000000000FF01", "line h=30 [x=0 ASCII A 1x1 'd']"}},
        Case{"page_direction_bad", "1B5404", {"unknown bad parameter 1B5404"}},
        // FF and CAN outside page mode do nothing on the paper.
        Case{"ff_can_standard",
             "0C18410A",
             {"note ignored-control 0C", "note ignored-control 18",
              "line h=30 [x=0 ASCII A 1x1 'A']"}}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    RealTime, Family,
    ::testing::Values(
        // Read whole and never printed; the status side answers them.
        Case{"dle_eot_enq",
             "1004011004041005024142"
             "0A",
             {"note status-query 01", "note status-query 04", "note status-query 02",
              "line h=30 [x=0 ASCII A 1x1 'AB']"}},
        Case{"dle_eot_7",
             "10040701"
             "41",
             {"note status-query 07", "line h=30 [x=0 ASCII A 1x1 'A']"}},
        Case{"dle_dc4_clear_buffers",
             "1014080103140106020841",
             {"note realtime-request 08", "line h=30 [x=0 ASCII A 1x1 'A']"}},
        Case{"dle_dc4_power_off_and_status",
             "10140201081014070141",
             {"note realtime-request 02", "note realtime-request 07",
              "line h=30 [x=0 ASCII A 1x1 'A']"}},
        Case{"dle_dc4_pulse", "1014010003", {"pulse pin2 300/300"}},
        Case{"dle_dc4_bad",
             "101409"
             "41",
             {"unknown bad parameter 101409", "line h=30 [x=0 ASCII A 1x1 'A']"}},
        Case{"gs_r_gs_i_gs_a",
             "1D72011D49421D61FF41",
             {"note status-query 01", "note status-query 42", "line h=30 [x=0 ASCII A 1x1 'A']"}}),
    CaseName);

TEST(NvMemory, GraphicsOutliveTheJobThatDefinedThem) {
  // Two connections on one printer: the logo defined by the first prints on the second.
  paper::NvStore nv;
  paper::Interpreter first({paper::kDots80, paper::CjkSet::kGbk, &nv});
  first.Feed(testbytes::FromHex("1D284C0D003043304C31310800020031FF81"));
  first.Finish();
  paper::Interpreter second({paper::kDots80, paper::CjkSet::kGbk, &nv});
  auto items = second.Feed(testbytes::FromHex("1D284C060030454C310101"));
  ASSERT_EQ(items.size(), 1u);
  const auto* img = std::get_if<paper::Image>(&items[0]);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->bits, (paper::Bytes{0xFF, 0x81}));
  // A full memory (256 KiB) refuses a new picture and keeps what it had: 200 000 bytes of "K2"
  // fit, 100 000 more of "K3" do not.
  auto define = [](char k1, char k2, int x, int y) {
    const std::size_t plane = static_cast<std::size_t>((x + 7) / 8) * y;
    const std::size_t len = 11 + plane;
    paper::Bytes b = {0x1D,
                      '8',
                      'L',
                      static_cast<std::uint8_t>(len & 0xFF),
                      static_cast<std::uint8_t>((len >> 8) & 0xFF),
                      static_cast<std::uint8_t>(len >> 16),
                      0,
                      48,
                      67,
                      48,
                      static_cast<std::uint8_t>(k1),
                      static_cast<std::uint8_t>(k2),
                      49,
                      static_cast<std::uint8_t>(x & 0xFF),
                      static_cast<std::uint8_t>(x >> 8),
                      static_cast<std::uint8_t>(y & 0xFF),
                      static_cast<std::uint8_t>(y >> 8),
                      49};
    b.resize(b.size() + plane, 0x55);
    return b;
  };
  EXPECT_EQ(DescribeAll(second.Feed(define('K', '2', 1600, 1000))), Lines{"note nv-define K2"});
  const paper::Bytes too_much = define('K', '3', 800, 1000);
  const auto refused = second.Feed(too_much);
  ASSERT_EQ(refused.size(), 1u);
  const auto* u = std::get_if<paper::Unknown>(&refused[0]);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->why, "NV memory full");
  EXPECT_EQ(u->bytes.size(), too_much.size());
  EXPECT_EQ(nv.Keys(), (std::vector<std::uint16_t>{'L' | '1' << 8, 'K' | '2' << 8}));
}

// ESC t n for every page of the table: bytes 80-FF as iconv reads them in that page, character by
// character (U+FFFD where iconv has none).
TEST(CodePages, EveryPageAgreesWithIconvByteByByte) {
  ASSERT_GE(paper::CodePages().size(), 30u);
  for (const paper::CodePageInfo& page : paper::CodePages()) {
    std::string hex =
        "1C2E1B74" + testbytes::ToHex(paper::Bytes{static_cast<std::uint8_t>(page.number)});
    paper::Bytes job = testbytes::FromHex(hex);
    for (int b = 0x80; b <= 0xFF; ++b) job.push_back(static_cast<std::uint8_t>(b));
    paper::Interpreter in({paper::kDots80 * 4, paper::CjkSet::kGbk});
    auto items = in.Feed(job);
    for (auto& i : in.Finish()) items.push_back(std::move(i));
    // 128 characters of 12 dots need three lines of 576 dots: gather them.
    std::string printed;
    for (const auto& item : items) {
      const auto* l = std::get_if<paper::TextLine>(&item);
      ASSERT_NE(l, nullptr) << page.name << ": " << papertest::Describe(item);
      for (const auto& r : l->runs) {
        EXPECT_EQ(r.encoding, page.iconv);
        printed += r.text;
      }
    }
    std::string want;
    if (std::string(page.iconv) == "KATAKANA") {
      for (int b = 0x80; b <= 0xFF; ++b) {
        // Half-width katakana U+FF61-U+FF9F at A1-DF, nothing elsewhere.
        if (b >= 0xA1 && b <= 0xDF) {
          const char32_t c = 0xFF61 + static_cast<char32_t>(b - 0xA1);
          want += static_cast<char>(0xE0 | (c >> 12));
          want += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
          want += static_cast<char>(0x80 | (c & 0x3F));
        } else {
          want += "\xEF\xBF\xBD";
        }
      }
    } else {
      iconv_t cd = iconv_open("UTF-8", page.iconv);
      ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << page.iconv;
      for (int b = 0x80; b <= 0xFF; ++b) {
        char in_byte = static_cast<char>(b), out[8];
        char* src = &in_byte;
        char* dst = out;
        std::size_t in_left = 1, out_left = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool ok = iconv(cd, &src, &in_left, &dst, &out_left) != static_cast<std::size_t>(-1);
        want += ok && dst != out ? std::string(out, dst) : std::string("\xEF\xBF\xBD");
      }
      iconv_close(cd);
    }
    EXPECT_EQ(printed, want) << page.number << " " << page.name;
  }
}

TEST(CodePages, NumberedAsPointOfSaleSoftwareNumbersThem) {
  // One well-known character of each: what a shop's receipt shows for the byte.
  struct Anchor {
    int n;
    std::uint8_t b;
    const char* want;
  };
  for (const Anchor& a : {Anchor{0, 0x80, "Ç"}, Anchor{1, 0xB1, "ｱ"}, Anchor{2, 0xD5, "ı"},
                          Anchor{3, 0x84, "ã"}, Anchor{4, 0x84, "Â"}, Anchor{5, 0x9B, "ø"},
                          Anchor{16, 0x80, "€"}, Anchor{17, 0x80, "А"}, Anchor{18, 0xA5, "ą"},
                          Anchor{19, 0xD5, "€"}, Anchor{46, 0xC0, "А"}, Anchor{40, 0xA4, "€"}}) {
    EXPECT_EQ(paper::CodePageChar(a.n, a.b), a.want) << a.n;
  }
  EXPECT_EQ(paper::CodePageName(6), "");  // Hiragana: no single-byte table to read it by
}

}  // namespace
