// Data exchange: the integer syntax, the two framework messages, focus after them, radio groups.
#include "dialogkit/ddx.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include "dialogkit/messagebox.h"
#include "fixtures.h"
#include "gtest/gtest.h"

using namespace dk;
using dktest::MakeTemplate;

namespace {

TEST(ParseDdxInteger, AcceptsBlanksSignDigitsBlanksOnly) {
  // A result of 0 needs a leading digit 0, so "-0" fails while "+007" passes, its value being 7.
  // Numbers too long for 64 bits are accepted and held at the limit. The lowest value is written
  // as a subtraction because its magnitude does not fit a long long literal. For rejected texts
  // the value column is not used.
  struct Case {
    const char* text;
    bool ok;
    long long value;
  } cases[] = {
      {"0", true, 0},
      {" 12 ", true, 12},
      {"+5", true, 5},
      {"-3", true, -3},
      {"\t7\t", true, 7},
      {"007", true, 7},
      {"65565", true, 65565},
      {" 0 ", true, 0},
      {"00", true, 0},
      // A value of 0 must start with the digit 0 once the blanks are skipped.
      {"-0", false, 0},
      {"+0", false, 0},
      {"-00", false, 0},
      {"+007", true, 7},
      {"", false, 0},
      {" ", false, 0},
      {"1 2", false, 0},
      {"12a", false, 0},
      {"a12", false, 0},
      {"+", false, 0},
      {"- 3", false, 0},
      {"+-3", false, 0},
      {"1.5", false, 0},
      {"0x10", false, 0},
      {"１２", false, 0},
      {"99999999999999999999", true, 9223372036854775807LL},
      {"-99999999999999999999", true, -9223372036854775807LL - 1},
  };
  for (const auto& c : cases) {
    // No case expects -12345, so an accepted text whose value was not stored fails. After a
    // rejected text the content of v is left unchecked.
    long long v = -12345;
    EXPECT_EQ(ParseDdxInteger(c.text, &v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
  }
}

// A window like the main one: a text, a one-radio group, two integers with range checks.
class FormDialog : public CDialog {
 public:
  FormDialog()
      : CDialog(MakeTemplate({
            {1043, ControlKind::RadioButton, "Enet", 10, 10, 40, 10, kGroup | kTabStop},
            {1052, ControlKind::Label, "Port:", 60, 10, 30, 8, kGroup},
            {1044, ControlKind::RadioButton, "COM", 10, 22, 40, 10},
            {1045, ControlKind::RadioButton, "LPT", 60, 22, 40, 10},
            {1009, ControlKind::Edit, "", 10, 35, 100, 30, kMultiLine | kWantReturn | kTabStop},
            {1047, ControlKind::Edit, "", 120, 10, 30, 12, kTabStop | kAutoHScroll},
            {1050, ControlKind::Edit, "", 120, 30, 30, 12, kTabStop | kAutoHScroll},
        })) {}
  // The order matters: each range check directly follows the exchange of its own value, and the
  // first failure ends the pass, so later members keep their old values. A failing 1047 thus
  // leaves height alone and reachedEnd unset.
  void DoDataExchange(CDataExchange* pDX) override {
    ++passes;
    DDX_Text(pDX, 1009, content);
    DDX_Radio(pDX, 1043, portRadio);
    DDX_Text(pDX, 1047, repeat);
    DDV_MinMaxInt(pDX, repeat, 1, 65565);
    DDX_Text(pDX, 1050, height);
    DDV_MinMaxInt(pDX, height, 0, 255);
    reachedEnd = true;
  }
  std::string content = "hello\r\nworld";
  int portRadio = 0, repeat = 1, height = 162, passes = 0;
  bool reachedEnd = false;
};

class DdxTest : public ::testing::Test {
 protected:
  // The application name appears as the title of the message boxes, so it is fixed here. Create
  // already copies the members into the controls, which is why the tests can read them without
  // calling UpdateData first.
  void SetUp() override {
    QCoreApplication::setApplicationName("Tillora");
    dlg.Create();
  }
  // Declared before the dialog, so it is constructed first and destroyed last and covers the
  // dialog's whole life.
  ScopedRecorder rec;
  FormDialog dlg;
};

// Blanks around a number are accepted, so " 12 " is stored as 12. With 1043 unchecked its group
// has no checked radio, and the index becomes -1.
TEST_F(DdxTest, MembersGoIntoControlsAndBack) {
  EXPECT_EQ(dlg.GetDlgItemText(1009), "hello\r\nworld");
  EXPECT_EQ(dlg.GetDlgItemText(1047), "1");
  EXPECT_EQ(dlg.GetDlgItemText(1050), "162");
  EXPECT_EQ(dlg.IsDlgButtonChecked(1043), 1);
  dlg.SetDlgItemText(1047, " 12 ");
  dlg.SetDlgItemText(1050, "0");
  dlg.CheckDlgButton(1043, 0);
  EXPECT_TRUE(dlg.UpdateData(true));
  EXPECT_EQ(dlg.repeat, 12);
  EXPECT_EQ(dlg.height, 0);
  EXPECT_EQ(dlg.portRadio, -1);
  EXPECT_TRUE(rec.records().empty());
}

TEST_F(DdxTest, NotAnIntegerKeepsTheMemberReportsAndSelectsTheEdit) {
  // The focus is compared after each failure, which needs a shown and active window.
  ASSERT_TRUE(dktest::ShowActive(dlg));
  for (const char* bad : {"", " ", "1 2", "12a", "abc", "-0", "+0"}) {
    rec.recorder().records.clear();
    // 5 is the value of none of the bad texts, not even of the digits at their start, so finding
    // it afterwards shows that the member was not written.
    dlg.repeat = 5;
    dlg.reachedEnd = false;
    dlg.SetDlgItemText(1047, bad);
    dlg.SetDlgItemText(1050, "300");  // would fail too, but the exchange stops first
    EXPECT_FALSE(dlg.UpdateData(true)) << bad;
    EXPECT_EQ(dlg.repeat, 5) << bad;
    EXPECT_FALSE(dlg.reachedEnd);
    ASSERT_EQ(rec.records().size(), 1u) << bad;
    EXPECT_EQ(rec.records()[0].text, "请键入一个整数。");
    EXPECT_EQ(rec.records()[0].title, "Tillora");
    EXPECT_EQ(rec.records()[0].icon, Icon::Exclamation);
    EXPECT_EQ(rec.records()[0].ownerCaption, "Test");
    EXPECT_EQ(dlg.GetFocusId(), 1047);
    int s = -1, e = -1;
    dlg.EditGetSel(1047, &s, &e);
    EXPECT_EQ(s, 0);
    // The whole bad text is selected, ready to be typed over: "12a" gives 0 to 3 and the empty
    // text 0 to 0.
    EXPECT_EQ(e, static_cast<int>(std::string(bad).size()));
  }
}

TEST_F(DdxTest, OutOfRangeIsStoredThenReportedWithTheBounds) {
  ASSERT_TRUE(dktest::ShowActive(dlg));
  // The values lie just outside the limits: 0 and 65566 around 1 to 65565, and -1 and 256 around 0
  // to 255. The third case also shows that 65565 itself passes, because the exchange gets as far
  // as 1050.
  struct Case {
    const char* repeat;
    const char* height;
    int failingEdit;
    const char* message;
  } cases[] = {
      {"0", "1", 1047, "“请填入一个在1和65565之间的整数。”"},
      {"65566", "1", 1047, "“请填入一个在1和65565之间的整数。”"},
      {"65565", "256", 1050, "“请填入一个在0和255之间的整数。”"},
      {"1", "-1", 1050, "“请填入一个在0和255之间的整数。”"},
  };
  for (const auto& c : cases) {
    rec.recorder().records.clear();
    dlg.SetDlgItemText(1047, c.repeat);
    dlg.SetDlgItemText(1050, c.height);
    EXPECT_FALSE(dlg.UpdateData(true));
    ASSERT_EQ(rec.records().size(), 1u);
    EXPECT_EQ(rec.records()[0].text, c.message);
    EXPECT_EQ(dlg.GetFocusId(), c.failingEdit);
    int s = -1, e = -1;
    dlg.EditGetSel(c.failingEdit, &s, &e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, static_cast<int>(dlg.GetDlgItemText(c.failingEdit).size()));
  }
  // This comes from the last case above: DDX_Text stored -1 before DDV_MinMaxInt refused it. After
  // a false result a member may therefore hold a value outside its range.
  EXPECT_EQ(dlg.height, -1) << "the out-of-range value is in the member";
  dlg.SetDlgItemText(1047, "65565");
  dlg.SetDlgItemText(1050, "255");
  rec.recorder().records.clear();
  EXPECT_TRUE(dlg.UpdateData(true));
  EXPECT_EQ(dlg.repeat, 65565);
  EXPECT_TRUE(rec.records().empty());
}

TEST_F(DdxTest, HugeNumberStaysAtTheIntLimitAndIsReportedAsOutOfRange) {
  dlg.SetDlgItemText(1047, "99999999999");
  EXPECT_FALSE(dlg.UpdateData(true));
  // The number fits 64 bits but not an int, so it is held at the largest int. Cutting off the
  // upper bits would have left 1215752191 instead.
  EXPECT_EQ(dlg.repeat, 2147483647);
  ASSERT_EQ(rec.records().size(), 1u);
  EXPECT_EQ(rec.records()[0].text, "“请填入一个在1和65565之间的整数。”");
}

TEST_F(DdxTest, RadioIndexCountsOnlyRadiosOfTheGroup) {
  // 1043 is a group of its own: the label 1052 starts the next group.
  dlg.CheckDlgButton(1043, 0);
  // 1045 is checked but belongs to the next group, so the index for 1043 stays -1 and does not
  // become 2.
  dlg.CheckDlgButton(1045, 1);
  EXPECT_TRUE(dlg.UpdateData(true));
  EXPECT_EQ(dlg.portRadio, -1);
  dlg.CheckDlgButton(1043, 1);
  EXPECT_TRUE(dlg.UpdateData(true));
  EXPECT_EQ(dlg.portRadio, 0);
  // Going the other way, -1 means that no radio of the group is checked, so 1043 is cleared.
  dlg.portRadio = -1;
  dlg.UpdateData(false);
  EXPECT_EQ(dlg.IsDlgButtonChecked(1043), 0);
  EXPECT_EQ(dlg.IsDlgButtonChecked(1045), 1) << "radios of another group are untouched";
}

// A radio group that runs over a combo and frames, as in the port settings window.
class BaudDialog : public CDialog {
 public:
  // The group opened by 1039 goes on past the combo and the frame, since neither has kGroup. Just
  // the radios are counted: 1039 is 0, 1040 is 1 and 1046 is 2.
  BaudDialog()
      : CDialog(MakeTemplate(
            {
                {1, ControlKind::DefPushButton, "OK", 68, 74, 50, 14, kTabStop},
                {1039, ControlKind::RadioButton, "9600 bps", 20, 16, 46, 10, kGroup | kTabStop},
                {1040, ControlKind::RadioButton, "19200 bps", 100, 16, 50, 10},
                {1000, ControlKind::ComboDropDown, "", 48, 53, 36, 40, kSorted | kTabStop},
                {1076, ControlKind::GroupBox, "Baud", 15, 7, 158, 34},
                {1046, ControlKind::RadioButton, "115200 bps", 100, 28, 54, 10},
            },
            187, 94, "System", 10)) {}
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Radio(pDX, 1039, index);
    DDX_CBString(pDX, 1000, com);
  }
  int index = -1;
  std::string com;
};

TEST(DdxRadioAndCombo, GroupPassesOverOtherKindsAndComboTextIsWhatTheFieldShows) {
  BaudDialog dlg;
  // Set before Create, which copies it into the controls; 2 stands for 1046, the radio behind the
  // combo and the frame.
  dlg.index = 2;
  dlg.Create();
  EXPECT_EQ(dlg.IsDlgButtonChecked(1046), 1);
  EXPECT_EQ(dlg.IsDlgButtonChecked(1039), 0);
  EXPECT_EQ(dlg.GetDlgItemText(1000), "");
  for (const char* name : {"COM2", "COM1"}) dlg.ComboAddString(1000, name);
  // The combo is sorted, so COM1, though added second, is entry 0 and gets selected here.
  dlg.ComboSetCurSel(1000, 0);
  QTest::mouseClick(dlg.GetDlgItem(1040), Qt::LeftButton);
  dlg.UpdateData(true);
  EXPECT_EQ(dlg.index, 1);
  EXPECT_EQ(dlg.com, "COM1");
  auto* edit = qobject_cast<QComboBox*>(dlg.GetDlgItem(1000))->lineEdit();
  edit->clear();
  QTest::keyClicks(edit, "COM7");
  dlg.UpdateData(true);
  EXPECT_EQ(dlg.com, "COM7");
  // Putting a text back selects the entry it begins, else only the field shows it.
  dlg.com = "com2";
  // The prefix is compared without regard to case, and the field then shows the entry's own
  // spelling, COM2, instead of the member's "com2".
  dlg.UpdateData(false);
  EXPECT_EQ(dlg.ComboGetCurSel(1000), 1);
  EXPECT_EQ(dlg.GetDlgItemText(1000), "COM2");
  dlg.com = "LPT9";
  dlg.UpdateData(false);
  EXPECT_EQ(dlg.GetDlgItemText(1000), "LPT9");
}

}  // namespace
