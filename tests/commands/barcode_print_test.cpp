// PrintBarCode and the samples of the barcode list on the real main window: the virtual printer
// receives the barcode command and its text line on one connection.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "dialogkit/ipaddress.h"
#include "dialogkit/messagebox.h"
#include "gtest/gtest.h"
#include "platform/clock.h"
#include "tests/support/netns.h"
#include "tests/support/sim_process.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"
#include "tillora/resources/strings.h"
#include "tillora/shell/PosApp.h"
#include "tillora/window/PosDlg.h"

using namespace tillora;

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

std::string AsciiHex(const std::string& text) {
  return testbytes::ToHex(testbytes::Ascii(text));
}

std::string TwoDigits(std::size_t n) {
  return testbytes::ToHex(std::vector<std::uint8_t>{static_cast<std::uint8_t>(n)});
}

// The barcode command and the text line, from the bytes the printer must see.
std::string Expected(const std::string& typeHex, const std::string& dataHex,
                     const std::string& label, const std::string& shownHex) {
  return "1B401D6B" + typeHex + TwoDigits(dataHex.size() / 2) + dataHex + "1B40" + AsciiHex(label) +
         "20" + shownHex + "0A";
}

class BarcodePrint : public ::testing::Test {
 protected:
  void SetUp() override {
    NETNS_OR_SKIP();
    platform::SetClock(&clock_);
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    SetCurrentLanguage(Language::SimplifiedChinese);
  }

  // Builds the main window in the language asked for, aimed at the virtual printer on loopback.
  void Open(bool english = false) {
    SetCurrentLanguage(english ? Language::English : Language::SimplifiedChinese);
    dlg_.Create();
    dlg_.IpCtrl(IDC_PRINTER_IP).SetAddress(kLoopback);
    dlg_.window()->show();
  }

  // What the user's pick in the list does: the entry becomes current and the list reports it.
  void Pick(int row) {
    auto* combo = static_cast<QComboBox*>(dlg_.GetDlgItem(IDC_BARCODE_TYPE));
    combo->setCurrentIndex(row);
    emit combo->activated(row);
  }

  void SetHex(bool on) {
    if ((dlg_.IsDlgButtonChecked(IDC_HEX) == 1) != on)
      QTest::mouseClick(static_cast<QAbstractButton*>(dlg_.GetDlgItem(IDC_HEX)), Qt::LeftButton);
    ASSERT_EQ(dlg_.IsDlgButtonChecked(IDC_HEX), on ? 1 : 0);
  }

  void ClickPrint() {
    QTest::mouseClick(static_cast<QAbstractButton*>(dlg_.GetDlgItem(IDC_PRINT_BARCODE)),
                      Qt::LeftButton);
  }

  platform::VirtualClock clock_;
  dk::ScopedRecorder recorder_;
  CPosDlg dlg_;
};

struct SymbologyCase {
  int row;
  const char* typeHex;
  const char* dataHex;
  const char* label;
  const char* shownHex;
};

const SymbologyCase kSymbologies[] = {
    {0, "41", "3731303132333435363738", "UPC_A", "3731303132333435363738"},
    {1, "43", "343731303132333435363738", "EAN13_JAN13", "343731303132333435363738"},
    {2, "44", "34373130313233", "EAN8_JAN8", "34373130313233"},
    {3, "45", "3031323334", "CODE39", "3031323334"},
    {4, "46", "313233343536", "ITF", "313233343536"},
    // The start and stop characters are not shown under the bars.
    {5, "47", "4131323334353641", "CODABAR", "313233343536"},
    // Nor is the code set selection "{B".
    {6, "49", "7B423233343536", "CODE128", "3233343536"},
};

TEST_F(BarcodePrint, EachSymbologyArrivesAsCommandThenTextLineOnOneConnection) {
  testsim::SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  Open();

  int conn = 0;
  for (bool hex : {true, false}) {
    SetHex(hex);
    for (const SymbologyCase& c : kSymbologies) {
      SCOPED_TRACE(std::string(c.label) + (hex ? " hex" : " plain"));
      Pick(c.row);
      clock_.ClearSleeps();
      ClickPrint();
      ++conn;
      ASSERT_TRUE(sim.WaitForClose("9100", conn));
      EXPECT_EQ(testbytes::ToHex(sim.Received("9100", conn)),
                Expected(c.typeHex, c.dataHex, c.label, c.shownHex));
      EXPECT_EQ(clock_.sleeps(), std::vector<unsigned>{100});
    }
  }
  EXPECT_EQ(sim.Connections("9100").size(), static_cast<std::size_t>(conn));
  EXPECT_TRUE(recorder_.records().empty());
}

TEST_F(BarcodePrint, EmptyRowSendsTypeFFWithoutLabelAndTheWelcomeTextAsData) {
  testsim::SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  // The English welcome text is fifteen words: each a token of several letters, read as 0.
  Open(/*english=*/true);
  EXPECT_EQ(dlg_.ComboGetCurSel(IDC_BARCODE_TYPE), 7);
  EXPECT_EQ(dlg_.ComboGetLBText(IDC_BARCODE_TYPE, 7), "Empty");
  SetHex(false);
  ClickPrint();
  ASSERT_TRUE(sim.WaitForClose("9100", 1));
  const std::string zeros(30, '0');
  EXPECT_EQ(testbytes::ToHex(sim.Received("9100", 1)),
            "1B401D6BFF0F" + zeros + "1B4020" + zeros + "0A");
}

TEST_F(BarcodePrint, ChineseWelcomeTextIsOneTokenReadAsANumber) {
  testsim::SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  Open();
  EXPECT_EQ(dlg_.ComboGetLBText(IDC_BARCODE_TYPE, 7), "无");
  SetHex(false);
  ClickPrint();
  ASSERT_TRUE(sim.WaitForClose("9100", 1));
  EXPECT_EQ(testbytes::ToHex(sim.Received("9100", 1)), "1B401D6BFF01001B4020000A");
}

TEST_F(BarcodePrint, TypedPlainAndHexDataAreParsedFromTheContentBox) {
  testsim::SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  Open();
  Pick(3);  // CODE39
  struct {
    bool hex;
    const char* content;
    const char* dataHex;
  } cases[] = {
      {false, "7 07 300 AB", "37072C00"},  // one character is its code; more are atoi's number
      {false, "  \r\n \r\n", ""},          // separators only: no data, the count byte stays
      {true, "1b\r\n00 fF", "1B00FF"},     // a zero byte goes out like any other
  };
  int conn = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    SetHex(c.hex);
    dlg_.SetDlgItemText(IDC_CONTENT, c.content);
    ClickPrint();
    ++conn;
    ASSERT_TRUE(sim.WaitForClose("9100", conn));
    EXPECT_EQ(testbytes::ToHex(sim.Received("9100", conn)),
              Expected("45", c.dataHex, "CODE39", c.dataHex));
    EXPECT_EQ(dlg_.GetDlgItemText(IDC_CONTENT), c.content);  // parsing leaves the box as typed
  }
}

// A name typed into the list's field that begins no entry leaves no entry selected: the barcode
// is refused, not printed with the symbology that was selected before.
TEST_F(BarcodePrint, TypedNameOfNoEntryWarnsAndSendsNothing) {
  testsim::SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  Open();
  Pick(3);  // CODE39 was chosen before
  // The user selects the field's text and types over it.
  QLineEdit* field = static_cast<QComboBox*>(dlg_.GetDlgItem(IDC_BARCODE_TYPE))->lineEdit();
  field->selectAll();
  QTest::keyClicks(field, "XYZ");
  ASSERT_EQ(dlg_.GetDlgItemText(IDC_BARCODE_TYPE), "XYZ");
  ClickPrint();
  SetCurrentLanguage(Language::English);
  ClickPrint();

  ASSERT_EQ(recorder_.records().size(), 2u);
  EXPECT_EQ(recorder_.records()[0].text, "请选择一种条码!");
  EXPECT_EQ(recorder_.records()[1].text, "Please choose a bar code!");
  for (const dk::MessageRecord& r : recorder_.records()) {
    EXPECT_EQ(r.title, "Warning");
    EXPECT_EQ(r.icon, dk::Icon::Exclamation);
  }
  EXPECT_EQ(dlg_.GetDlgItemText(IDC_BARCODE_TYPE), "XYZ");
  EXPECT_TRUE(clock_.sleeps().empty());

  // Nothing reached the printer: the next barcode is its first connection.
  Pick(4);
  ClickPrint();
  ASSERT_TRUE(sim.WaitForClose("9100", 1));
  EXPECT_EQ(sim.Connections("9100").size(), 1u);
}

TEST_F(BarcodePrint, NoSelectionWarnsInTheLanguageOfTheMomentAndSendsNothing) {
  testsim::SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  Open();
  dlg_.ComboSetCurSel(IDC_BARCODE_TYPE, -1);
  ClickPrint();
  SetCurrentLanguage(Language::English);
  ClickPrint();

  ASSERT_EQ(recorder_.records().size(), 2u);
  EXPECT_EQ(recorder_.records()[0].text, "请选择一种条码!");
  EXPECT_EQ(recorder_.records()[1].text, "Please choose a bar code!");
  for (const dk::MessageRecord& r : recorder_.records()) {
    EXPECT_EQ(r.title, "Warning");
    EXPECT_EQ(r.icon, dk::Icon::Exclamation);
  }
  EXPECT_TRUE(clock_.sleeps().empty());

  // The next barcode is the printer's first connection: the warnings opened none.
  Pick(4);
  ClickPrint();
  ASSERT_TRUE(sim.WaitForClose("9100", 1));
  EXPECT_EQ(sim.Connections("9100").size(), 1u);
  EXPECT_EQ(testbytes::ToHex(sim.Received("9100", 1)),
            Expected("46", "313233343536", "ITF", "313233343536"));
}

TEST_F(BarcodePrint, FailedDeliveryStillWaitsAfterItsMessage) {
  Open();
  dlg_.IpCtrl(IDC_PRINTER_IP).ClearAddress();
  Pick(0);
  ClickPrint();
  ASSERT_EQ(recorder_.records().size(), 1u);
  EXPECT_EQ(recorder_.records()[0].text, "请输入一个有效的IP地址!");
  EXPECT_EQ(clock_.sleeps(), std::vector<unsigned>{100});
}

TEST_F(BarcodePrint, SamplePerRowFollowsHexAndTheEmptyRowFollowsTheLanguage) {
  for (bool english : {false, true}) {
    SCOPED_TRACE(english ? "English" : "Chinese");
    CPosDlg dlg;
    SetCurrentLanguage(english ? Language::English : Language::SimplifiedChinese);
    dlg.Create();
    auto* combo = static_cast<QComboBox*>(dlg.GetDlgItem(IDC_BARCODE_TYPE));
    for (bool hex : {true, false}) {
      dlg.CheckDlgButton(IDC_HEX, hex ? 1 : 0);
      for (int row = 0; row < 8; ++row) {
        combo->setCurrentIndex(row);
        emit combo->activated(row);
        const int id = row == 7 ? (english ? 169 : 168) : (hex ? 105 : 112) + row;
        EXPECT_EQ(dlg.GetDlgItemText(IDC_CONTENT), LoadString(id))
            << "row " << row << " hex " << hex;
        EXPECT_EQ(dlg.m_content, LoadString(id));
      }
    }
    // Toggling HEX afterwards does not reload the sample.
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    dlg.CheckDlgButton(IDC_HEX, 1);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_CONTENT), LoadString(112));
  }
}

}  // namespace
