// The bar height box: every real loss of the keyboard focus sends GS h, unless the box holds no
// height 0-255.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <string>
#include <vector>

#include "dialogkit/ipaddress.h"
#include "dialogkit/messagebox.h"
#include "gtest/gtest.h"
#include "platform/clock.h"
#include "tests/commands/deliver_fixture.h"
#include "tests/support/netns.h"
#include "tests/support/sim_process.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/PosApp.h"
#include "tillora/window/PosDlg.h"

using namespace tillora;

namespace {

constexpr int kHeight = IDC_HEIGHT;
const char kNotAnInteger[] = "请键入一个整数。";
const char kHeightRange[] = "“请填入一个在0和255之间的整数。”";

class BarHeight : public cmdtest::WindowAtSimTest {
 protected:
  void SetUp() override {
    WindowAtSimTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    dlg_.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg_.window()));
  }

  // Puts the focus into the height box, then moves it on with the keyboard as the user would.
  void LeaveHeightBox(Qt::KeyboardModifiers mods = Qt::NoModifier) {
    dlg_.GotoDlgCtrl(kHeight);
    ASSERT_EQ(dlg_.GetFocusId(), kHeight);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, mods);
  }
};

TEST_F(BarHeight, TabbingThroughTheBoxSendsTheDefaultHeightEachTime) {
  LeaveHeightBox();
  EXPECT_NE(dlg_.GetFocusId(), kHeight);
  LeaveHeightBox(Qt::ShiftModifier);
  EXPECT_EQ(Conn(1), "1D68A2");
  EXPECT_EQ(Conn(2), "1D68A2");
  EXPECT_EQ(sim_->Connections("9100").size(), 2u);
  EXPECT_TRUE(recorder_.records().empty());
  EXPECT_TRUE(clock_.sleeps().empty());
}

TEST_F(BarHeight, TypedHeightsInRangeGoOutAsTyped) {
  const struct {
    const char* text;
    const char* hex;
  } cases[] = {{"0", "1D6800"}, {"255", "1D68FF"}, {" 12 ", "1D680C"}, {"+7", "1D6807"}};
  int conn = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    dlg_.SetDlgItemText(kHeight, c.text);
    LeaveHeightBox();
    EXPECT_EQ(Conn(++conn), c.hex);
  }
  EXPECT_TRUE(recorder_.records().empty());
}

TEST_F(BarHeight, ReportedHeightShowsTheExchangeMessageAndSendsNoHeight) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"300", kHeightRange},  // its low eight bits would set 44 dots
      {"-1", kHeightRange},  {"256", kHeightRange},  {"abc", kNotAnInteger},
      {"", kNotAnInteger},   {"1 2", kNotAnInteger}, {"99999999999", kHeightRange},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    recorder_.recorder().records.clear();
    dlg_.SetDlgItemText(kHeight, c.text);
    LeaveHeightBox();
    ASSERT_EQ(recorder_.records().size(), 1u);
    EXPECT_EQ(recorder_.records()[0].text, c.message);
    EXPECT_EQ(recorder_.records()[0].icon, dk::Icon::Exclamation);
    EXPECT_EQ(dlg_.GetFocusId(), kHeight);  // the exchange hands the box back to the user
  }
  // The first height that reaches the printer is the next good one.
  recorder_.recorder().records.clear();
  dlg_.SetDlgItemText(kHeight, "40");
  LeaveHeightBox();
  EXPECT_EQ(Conn(1), "1D6828");
  EXPECT_EQ(sim_->Connections("9100").size(), 1u);
  EXPECT_EQ(dlg_.m_barHeight, 40);
}

TEST_F(BarHeight, ReportedRepeatCountStillSendsTheHeightInTheBox) {
  // The exchange stops at the repeat count before it reaches the height: the height that goes out
  // is the one the box shows, not the one taken before.
  dlg_.SetDlgItemText(IDC_REPEAT, "0");
  dlg_.SetDlgItemText(kHeight, "100");
  LeaveHeightBox();
  ASSERT_EQ(recorder_.records().size(), 1u);
  EXPECT_EQ(recorder_.records()[0].text, "“请填入一个在1和65565之间的整数。”");
  EXPECT_EQ(Conn(1), "1D6864");
  EXPECT_EQ(dlg_.m_barHeight, 100);
}

TEST_F(BarHeight, ClickingPrintFromTheHeightBoxSendsTheHeightFirstOnItsOwnConnection) {
  dlg_.ComboSetCurSel(IDC_BARCODE_TYPE, 3);  // CODE39
  dlg_.SetDlgItemText(IDC_CONTENT, "0 1");
  dlg_.SetDlgItemText(kHeight, "80");
  dlg_.GotoDlgCtrl(kHeight);
  ASSERT_EQ(dlg_.GetFocusId(), kHeight);
  QTest::mouseClick(static_cast<QAbstractButton*>(dlg_.GetDlgItem(IDC_PRINT_BARCODE)),
                    Qt::LeftButton);
  EXPECT_EQ(Conn(1), "1D6850");
  EXPECT_EQ(Conn(2),
            "1B401D6B45023031"
            "1B40"
            "434F4445333920"
            "3031"
            "0A");
  EXPECT_EQ(clock_.sleeps(), std::vector<unsigned>{100});
}

}  // namespace
