// The ESC/POS interpreter: byte sequences in, paper items out, also when the stream arrives in
// pieces or ends inside a command.
#include <gtest/gtest.h>

#include "tests/printer-sim/paper_describe.h"
#include "tests/support/bytes.h"
#include "tools/printer-sim/paper/escpos_interpreter.h"

namespace {

using papertest::DescribeAll;
using papertest::Interpret;
using Lines = std::vector<std::string>;

struct Case {
  const char* name;
  const char* hex;
  Lines want;
  int width = paper::kDots80;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name << " " << c.hex;
}

class InterpreterTable : public ::testing::TestWithParam<Case> {};

TEST_P(InterpreterTable, ItemsAsPrinted) {
  const Case& c = GetParam();
  EXPECT_EQ(DescribeAll(Interpret(testbytes::FromHex(c.hex), c.width)), c.want) << c.hex;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, InterpreterTable,
    ::testing::Values(
        // Text printing's own job: ESC @, the text, LF.
        Case{"hello", "1B4048656C6C6F0A", {"line h=30 [x=0 ASCII A 1x1 'Hello']"}},
        Case{"two_lines_crlf",
             "1B4041420D0A43440A",
             {"line h=30 [x=0 ASCII A 1x1 'AB']", "line h=30 [x=0 ASCII A 1x1 'CD']"}},
        Case{"empty_job_feeds", "1B400A", {"feed 30"}},
        // The zero byte of a hex job is read and ignored, as the printer does.
        Case{"zero_byte", "1B4000410A", {"line h=30 [x=0 ASCII A 1x1 'A']"}},
        // GBK in Chinese mode (on from the start): 中文 is D6D0 CEC4.
        Case{"gbk_text", "1B40D6D0CEC40A", {"line h=30 [x=0 GBK CJK 1x1 '中文']"}},
        Case{"gbk_then_ascii",
             "1B40D6D041310A",
             {"line h=30 [x=0 GBK CJK 1x1 '中'] [x=24 ASCII A 1x1 'A1']"}},
        // FS . leaves Chinese mode: bytes 80-FF are characters of the ESC t page.
        Case{"code_page_437", "1C2E1B7400B00A", {"line h=30 [x=0 CP437 A 1x1 '░']"}},
        Case{"code_page_866", "1C2E1B741180810A", {"line h=30 [x=0 CP866 A 1x1 'АБ']"}},
        Case{"katakana", "1C2E1B7401B10A", {"line h=30 [x=0 KATAKANA A 1x1 'ｱ']"}},
        Case{"unknown_page_keeps_old",
             "1C2E1B7409B00A",
             {"note code-page-unknown 9", "line h=30 [x=0 CP437 A 1x1 '░']"}},
        Case{"fs_amp_back_to_chinese", "1C2E1C26D6D00A", {"line h=30 [x=0 GBK CJK 1x1 '中']"}},
        // Sizes, bold, underline, font B.
        Case{"esc_bang", "1B21B8410A", {"line h=48 [x=0 ASCII A 2x2 bold ul1 'A']"}},
        Case{"esc_bang_font_b", "1B2101410A", {"line h=30 [x=0 ASCII B 1x1 'A']"}},
        Case{"gs_bang", "1D2121410A", {"line h=48 [x=0 ASCII A 3x2 'A']"}},
        Case{"esc_E_and_dash", "1B45011B2D0241", {"line h=30 [x=0 ASCII A 1x1 bold ul2 'A']"}},
        Case{"fs_bang_cjk_double", "1C210CD6D00A", {"line h=48 [x=0 GBK CJK 2x2 '中']"}},
        // Alignment, margins, width, tabs.
        Case{"centre", "1B6101414243440A", {"line h=30 [x=264 ASCII A 1x1 'ABCD']"}},
        Case{"right_58", "1B6102410A", {"line h=30 [x=372 ASCII A 1x1 'A']"}, paper::kDots58},
        Case{"left_margin", "1D4C6400410A", {"line h=30 [x=100 ASCII A 1x1 'A']"}},
        Case{"width_wraps",
             "1D571800414243",
             {"line h=30 [x=0 ASCII A 1x1 'AB']", "line h=30 [x=0 ASCII A 1x1 'C']"}},
        Case{"default_tab", "410942", {"line h=30 [x=0 ASCII A 1x1 'A'] [x=96 ASCII A 1x1 'B']"}},
        Case{"esc_D_tabs",
             "1B4402050041094209430A",
             {"line h=30 [x=0 ASCII A 1x1 'A'] [x=24 ASCII A 1x1 'B'] [x=60 ASCII A 1x1 'C']"}},
        // Feeds.
        Case{"esc_d",
             "41"
             "1B6402",
             {"line h=30 [x=0 ASCII A 1x1 'A']", "feed 60"}},
        Case{"esc_d_empty_buffer", "1B6403", {"feed 90"}},
        Case{"esc_J", "1B4A50", {"feed 80"}}, Case{"esc_3", "1B33400A", {"feed 64"}},
        // Cut and pulse as Tillora sends them.
        Case{"cut", "1B401D564200", {"cut partial feed=0"}},
        Case{"cut_full", "1D5600", {"cut full feed=0"}},
        Case{"drawer_kick", "1B401B700032C8", {"pulse pin2 100/400"}},
        // Barcodes: both forms, with GS h / GS w / GS H, and the defaults.
        Case{"barcode_form2_defaults",
             "1B401D6B410B3731303132333435363738",
             {"barcode UPC-A 3731303132333435363738 w=3 h=162 hri=0"}},
        Case{"barcode_form1",
             "1D68501D77021D48021D6B0430313200",
             {"barcode CODE39 303132 w=2 h=80 hri=2"}},
        Case{"barcode_height_zero_ignored",
             "1D68001D6B43023132",
             {"barcode EAN13 3132 w=3 h=162 hri=0"}},
        Case{
            "barcode_no_symbology", "1B401D6BFF024142", {"unknown unknown symbology 1D6BFF024142"}},
        // Settings and queries: logged, not printed.
        Case{"drawer_mode", "1B1F5502", {"note drawer-mode 2"}},
        Case{"status_query", "1B76", {"note status-query"}},
        Case{"short_address", "1B1F22C0A87B64", {"note set-address 192.168.123.100"}},
        Case{"short_id", "1B1F3301020A0B", {"note set-id 01:02:0A:0B"}},
        Case{"long_address", "1F1B1F91004950C0A80001", {"note set-address 192.168.0.1"}},
        Case{"long_id", "1F1B1F9100494400CA01020304", {"note set-id 00:CA:01:02:03:04"}},
        Case{"preamble",
             "1F1B1F030405061054512D4E45544346472D4755415244310A",
             {"note config-preamble TQ-NETCFG-GUARD1", "feed 30"}},
        Case{"bluetooth_name", "1F110803414243", {"note bt-name ABC"}},
        Case{"bluetooth_query", "1F110A", {"note bt-password-query"}},
        // Unknown and cut-short commands are shown with their bytes, never dropped.
        Case{"unknown_esc",
             "41"
             "1B7A"
             "42",
             {"line h=30 [x=0 ASCII A 1x1 'A']", "unknown unknown 1B7A",
              "line h=30 [x=0 ASCII A 1x1 'B']"}},
        // A control byte that is no command moves nothing: logged, not drawn.
        Case{"ignored_control",
             "0E41",
             {"note ignored-control 0E", "line h=30 [x=0 ASCII A 1x1 'A']"}},
        Case{"truncated_barcode", "1D6B4105313233", {"unknown truncated 1D6B4105313233"}},
        Case{"truncated_escape",
             "411B",
             {"line h=30 [x=0 ASCII A 1x1 'A']", "unknown truncated 1B"}},
        Case{"esc_at_clears_buffer",
             "41421B40430A",
             {"note cleared AB", "line h=30 [x=0 ASCII A 1x1 'C']"}},
        Case{"raster", "1D7630000100020080FF", {"image 8x2"}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(Interpreter, LineWrapsAtThePrintableWidth) {
  // 58 mm: 32 characters of font A fit, the 33rd starts the next line.
  auto items = Interpret(paper::Bytes(33, 'A'), paper::kDots58);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(papertest::Describe(items[0]),
            "line h=30 [x=0 ASCII A 1x1 '" + std::string(32, 'A') + "']");
  EXPECT_EQ(papertest::Describe(items[1]), "line h=30 [x=0 ASCII A 1x1 'A']");
}

TEST(Interpreter, Big5PrinterReadsBig5) {
  // 聯機 in Big5 is C1 70 BE F7; the same bytes on a GBK printer are other characters.
  auto big5 = Interpret(testbytes::FromHex("C170BEF70A"), paper::kDots80, paper::CjkSet::kBig5);
  EXPECT_EQ(DescribeAll(big5), Lines{"line h=30 [x=0 BIG5 CJK 1x1 '聯機']"});
  auto gbk = Interpret(testbytes::FromHex("C170BEF70A"));
  EXPECT_NE(DescribeAll(gbk), DescribeAll(big5));
}

TEST(Interpreter, SameItemsWhateverTheReadsAre) {
  const paper::Bytes job = testbytes::FromHex(
      "1B401C210C1B6101C170BEF70A1D68501D6B49077B4232333435360A1B700032C81D564200"
      "1F1B1F9100494400CA010203041B1F5501");
  const auto whole = DescribeAll(Interpret(job));
  for (std::size_t piece : {1u, 2u, 3u, 7u}) {
    paper::Interpreter in({paper::kDots80, paper::CjkSet::kGbk});
    std::vector<paper::Item> items;
    for (std::size_t i = 0; i < job.size(); i += piece) {
      auto part = in.Feed(std::span(job).subspan(i, std::min(piece, job.size() - i)));
      items.insert(items.end(), part.begin(), part.end());
    }
    auto rest = in.Finish();
    items.insert(items.end(), rest.begin(), rest.end());
    EXPECT_EQ(DescribeAll(items), whole) << "pieces of " << piece;
  }
}

}  // namespace
