// Building a window from its template, controls by id and the message table.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "dialogkit/ipaddress.h"
#include "fixtures.h"
#include "gtest/gtest.h"

using namespace dk;
using dktest::MakeTemplate;
using dktest::ProbeDialog;

namespace {

// One control of each kind these tests look at, with both forms of Edit: 15 has a single line and
// 16 carries kMultiLine, which decides the widget class. The ids are relied on by the other tests
// using this template.
DialogTemplate AllKinds() {
  return MakeTemplate({
      {1, ControlKind::DefPushButton, "OK", 140, 100, 50, 14, kTabStop},
      {10, ControlKind::PushButton, "Go", 140, 80, 50, 14, kTabStop},
      {11, ControlKind::CheckBox, "Hex", 10, 10, 50, 10, kTabStop},
      {12, ControlKind::RadioButton, "A", 10, 25, 30, 10, kGroup | kTabStop},
      {13, ControlKind::Label, "Name:", 10, 40, 40, 8},
      {14, ControlKind::GroupBox, "Frame", 5, 2, 120, 60},
      {15, ControlKind::Edit, "", 60, 40, 60, 12, kTabStop | kAutoHScroll},
      {16, ControlKind::Edit, "", 10, 65, 100, 40, kMultiLine | kWantReturn | kVScroll | kTabStop},
      {17, ControlKind::ComboDropDown, "", 130, 10, 60, 60, kTabStop},
      {18, ControlKind::IpAddress, "", 120, 40, 75, 14, kTabStop},
  });
}

// qobject_cast gives null for an object of another class, so each comparison with nullptr checks
// the kind of the widget as well as its presence.
TEST(DialogCore, BuildsOneWidgetOfTheRightKindPerControl) {
  ProbeDialog dlg(AllKinds());
  dlg.Create();
  EXPECT_EQ(dlg.inits, 1);
  EXPECT_NE(qobject_cast<QPushButton*>(dlg.GetDlgItem(1)), nullptr);
  EXPECT_TRUE(qobject_cast<QPushButton*>(dlg.GetDlgItem(1))->isDefault());
  EXPECT_NE(qobject_cast<QPushButton*>(dlg.GetDlgItem(10)), nullptr);
  EXPECT_NE(qobject_cast<QCheckBox*>(dlg.GetDlgItem(11)), nullptr);
  auto* radio = qobject_cast<QRadioButton*>(dlg.GetDlgItem(12));
  ASSERT_NE(radio, nullptr);
  // Qt's own exclusion works on all radios with the same parent and knows nothing of kGroup. Left
  // on, it would uncheck radios of other groups, so it has to be off and the dialog keeps the
  // groups itself.
  EXPECT_FALSE(radio->autoExclusive());
  EXPECT_NE(qobject_cast<QLabel*>(dlg.GetDlgItem(13)), nullptr);
  EXPECT_NE(qobject_cast<QGroupBox*>(dlg.GetDlgItem(14)), nullptr);
  EXPECT_NE(qobject_cast<QLineEdit*>(dlg.GetDlgItem(15)), nullptr);
  EXPECT_NE(qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(16)), nullptr);
  auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(17));
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(combo->isEditable());
  EXPECT_NE(qobject_cast<CIpAddressCtrl*>(dlg.GetDlgItem(18)), nullptr);
  EXPECT_TRUE(dlg.HasDlgItem(18));
  EXPECT_FALSE(dlg.HasDlgItem(999));
  EXPECT_EQ(dlg.window()->windowTitle(), QString("Test"));
}

TEST(DialogCore, UnknownIdIsAProgrammingError) {
  ProbeDialog dlg(AllKinds());
  dlg.Create();
  // The call ends the process, so it runs in a death test, which also compares the message.
  // HasDlgItem is the way to ask about an id that may be missing.
  EXPECT_DEATH(dlg.GetDlgItem(4242), "no control 4242");
}

// Each counter is compared after the step that must not notify and again after the one that must,
// so a late or doubled notification shows up.
TEST(DialogCore, TextsStatesAndChecksByIdAndClickedDispatch) {
  ProbeDialog dlg(AllKinds());
  dlg.Create();
  int goClicks = 0, hexClicks = 0;
  dlg.Bind(10, Event::Clicked, [&] { ++goClicks; });
  dlg.Bind(11, Event::Clicked, [&] { ++hexClicks; });
  dlg.SetDlgItemText(13, "Address:");
  EXPECT_EQ(dlg.GetDlgItemText(13), "Address:");
  dlg.SetDlgItemText(10, "Run");
  EXPECT_EQ(dlg.GetDlgItemText(10), "Run");
  dlg.EnableDlgItem(10, false);
  EXPECT_FALSE(dlg.IsDlgItemEnabled(10));
  QTest::mouseClick(dlg.GetDlgItem(10), Qt::LeftButton);
  EXPECT_EQ(goClicks, 0) << "a disabled button takes no click";
  dlg.EnableDlgItem(10, true);
  QTest::mouseClick(dlg.GetDlgItem(10), Qt::LeftButton);
  EXPECT_EQ(goClicks, 1);
  dlg.CheckDlgButton(11, 1);
  EXPECT_EQ(dlg.IsDlgButtonChecked(11), 1);
  EXPECT_EQ(hexClicks, 0) << "checking by program is no click";
  QTest::mouseClick(dlg.GetDlgItem(11), Qt::LeftButton);
  // The box was checked by program just before, so the user's click toggles it from 1 to 0.
  EXPECT_EQ(dlg.IsDlgButtonChecked(11), 0);
  EXPECT_EQ(hexClicks, 1);
  dlg.ShowDlgItem(11, false);
  EXPECT_FALSE(dlg.IsDlgItemVisible(11));
  dlg.ShowDlgItem(11, true);
  EXPECT_TRUE(dlg.IsDlgItemVisible(11));
}

TEST(DialogCore, MessageMapBindsMemberHandlers) {
  struct Mapped : ProbeDialog {
    explicit Mapped(const DialogTemplate& t) : ProbeDialog(t) {
      static const MessageEntry<Mapped> map[] = {{10, Event::Clicked, &Mapped::OnGo},
                                                 {15, Event::Change, &Mapped::OnEdit}};
      // The table is bound in the constructor, before Create has built the controls, so bindings
      // must not need an existing widget. Its entries are member pointers, called on the object
      // passed here.
      BindMessageMap(this, map);
    }
    void OnGo() { ++go; }
    void OnEdit() { ++edits; }
    int go = 0, edits = 0;
  };
  Mapped dlg(AllKinds());
  dlg.Create();
  QTest::mouseClick(dlg.GetDlgItem(10), Qt::LeftButton);
  // No user input is needed: 15 is a single-line edit, and a new text set by program raises Change
  // there.
  dlg.SetDlgItemText(15, "x");
  EXPECT_EQ(dlg.go, 1);
  EXPECT_EQ(dlg.edits, 1);
}

TEST(DialogCore, OkAndCancelButtonsWithoutHandlersCallOnOkAndOnCancel) {
  // Both are plain push buttons, so it is the ids 1 and 2 that lead to the default handlers and
  // not the DefPushButton kind.
  DialogTemplate t =
      MakeTemplate({{1, ControlKind::PushButton, "OK", 10, 10, 50, 14, kTabStop},
                    {2, ControlKind::PushButton, "Cancel", 70, 10, 50, 14, kTabStop}});
  ProbeDialog dlg(t);
  dlg.Create();
  QTest::mouseClick(dlg.GetDlgItem(1), Qt::LeftButton);
  QTest::mouseClick(dlg.GetDlgItem(2), Qt::LeftButton);
  EXPECT_EQ(dlg.oks, 1);
  EXPECT_EQ(dlg.cancels, 1);
  int own = 0;
  // Binding after a default click has already happened still takes over: the next click raises own
  // to 1 while oks stays at 1.
  dlg.Bind(1, Event::Clicked, [&] { ++own; });
  QTest::mouseClick(dlg.GetDlgItem(1), Qt::LeftButton);
  EXPECT_EQ(own, 1);
  EXPECT_EQ(dlg.oks, 1) << "a bound handler replaces the default";
}

}  // namespace
