// Keys: the message filter first, then Tab order, Escape, Enter and the close box.
#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "fixtures.h"
#include "gtest/gtest.h"

using namespace dk;
using dktest::MakeTemplate;
using dktest::ProbeDialog;

namespace {

// The order of the entries is the Tab order the tests expect. 1048 differs from 1047 in having no
// tab stop, and 1010 from 1009 in not having kWantReturn, so each pair shows what one flag
// changes. Button 1 is there either way; withDefault decides only whether it is the default
// button.
std::vector<ControlTemplate> Form(bool withDefault) {
  return {
      {1056, ControlKind::Label, "Address:", 5, 5, 40, 8},
      {1003, ControlKind::IpAddress, "", 50, 5, 80, 14, kTabStop},
      {1004, ControlKind::PushButton, "Test", 135, 5, 50, 14, kTabStop},
      {1014, ControlKind::GroupBox, "Frame", 2, 22, 190, 70},
      {1047, ControlKind::Edit, "", 10, 30, 40, 12, kTabStop | kAutoHScroll},
      {1048, ControlKind::Edit, "", 60, 30, 40, 12, kAutoHScroll},  // no tab stop
      {1009, ControlKind::Edit, "", 10, 45, 100, 40, kMultiLine | kWantReturn | kTabStop},
      {1010, ControlKind::Edit, "", 115, 45, 70, 40, kMultiLine | kTabStop},
      {1, withDefault ? ControlKind::DefPushButton : ControlKind::PushButton, "OK", 135, 100, 50,
       14, kTabStop},
  };
}

class KeyTest : public ::testing::Test {
 protected:
  // May be called again within a test: the assignment destroys the previous dialog and its
  // bindings, so the counters in the new ProbeDialog start at zero and 1004 has to be bound again.
  // clicks belongs to the fixture and carries over.
  void Build(bool withDefault) {
    dlg = std::make_unique<ProbeDialog>(MakeTemplate(Form(withDefault)));
    dlg->Create();
    ASSERT_TRUE(dktest::ShowActive(*dlg));
    dlg->Bind(1004, Event::Clicked, [this] { clicks.push_back(1004); });
  }
  void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Sends the key to the window when nothing has the focus, since keyClick needs a widget to
    // send to.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : dlg->window();
    QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
  }
  std::unique_ptr<ProbeDialog> dlg;
  std::vector<int> clicks;
};

TEST_F(KeyTest, TabFollowsTheTemplateOrderSkippingLabelsFramesAndNonStops) {
  Build(true);
  dlg->GotoDlgCtrl(1003);
  std::vector<int> order;
  // Six presses go once round the ring: from 1003 through 1004, 1047, 1009, 1010 and 1, then back
  // to 1003. The labels, the frame and 1048 do not appear, and Tab leaves the multi-line edits
  // instead of being typed into them.
  for (int i = 0; i < 6; ++i) {
    Press(Qt::Key_Tab);
    order.push_back(dlg->GetFocusId());
  }
  EXPECT_EQ(order, (std::vector<int>{1004, 1047, 1009, 1010, 1, 1003}));
  // Going backwards wraps too: from the first stop, 1003, to the last, 1.
  Press(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(dlg->GetFocusId(), 1);
  // With 1010 disabled, the step back from 1 lands on 1009.
  dlg->EnableDlgItem(1010, false);
  Press(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(dlg->GetFocusId(), 1009) << "a disabled control is passed over";
}

TEST_F(KeyTest, EveryKeyPassesTheFilterFirstAndAnEatenKeyGoesNoFurther) {
  Build(true);
  dlg->GotoDlgCtrl(1047);
  // The filter sees the key code, 'A', while the edit receives the character, a small "a", because
  // no Shift is held.
  Press(Qt::Key_A);
  Press(Qt::Key_5);
  EXPECT_EQ(dlg->GetDlgItemText(1047), "a5");
  EXPECT_EQ(dlg->keys, (std::vector<int>{'A', '5'}))
      << "one call per key press, not one per parent";
  dlg->eatKey = 'B';
  Press(Qt::Key_B);
  EXPECT_EQ(dlg->GetDlgItemText(1047), "a5");
  // The filter works with virtual key codes, 27 for Escape and 13 for Enter, not with Qt's own key
  // values, so the dialog has to translate before it asks.
  dlg->eatKey = 27;
  Press(Qt::Key_Escape);
  EXPECT_EQ(dlg->cancels, 0) << "an eaten Escape does not cancel";
  dlg->eatKey = 0;
  // baseCancel is false, so this Escape is only counted and the dialog stays open for the Enter
  // check that follows.
  Press(Qt::Key_Escape);
  EXPECT_EQ(dlg->cancels, 1);
  dlg->eatKey = 13;
  Press(Qt::Key_Return);
  EXPECT_EQ(dlg->oks, 0);
}

TEST_F(KeyTest, EnterInAWantReturnEditMakesANewLine) {
  Build(true);
  dlg->GotoDlgCtrl(1009);
  QTest::keyClicks(QApplication::focusWidget(), "ab");
  Press(Qt::Key_Return);
  QTest::keyClicks(QApplication::focusWidget(), "c");
  // The line break is read back as "\r\n", although one key made it.
  EXPECT_EQ(dlg->GetDlgItemText(1009), "ab\r\nc");
  EXPECT_EQ(dlg->oks, 0);
}

TEST_F(KeyTest, EnterElsewhereClicksTheFocusedButtonOrPressesTheDefaultButton) {
  Build(true);
  dlg->SetFocusTo(1004);
  Press(Qt::Key_Return);
  EXPECT_EQ(clicks, (std::vector<int>{1004}));
  EXPECT_EQ(dlg->oks, 0);
  // In a one-line edit and in a multi-line edit without Enter of its own: the default button (id
  // 1).
  dlg->GotoDlgCtrl(1047);
  // Main and keypad Enter arrive as different Qt keys, and both must press the default button.
  // baseOk is false, so the dialog survives the first OnOK and the count can reach 2.
  Press(Qt::Key_Return);
  dlg->GotoDlgCtrl(1010);
  Press(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(dlg->oks, 2);
  // The Enter that pressed the button must not also leave a line break in the edit.
  EXPECT_EQ(dlg->GetDlgItemText(1010), "");
  dlg->EnableDlgItem(1, false);
  dlg->GotoDlgCtrl(1047);
  Press(Qt::Key_Return);
  EXPECT_EQ(dlg->oks, 2) << "a disabled default button makes Enter do nothing";
}

TEST_F(KeyTest, DefaultButtonWithItsOwnHandlerAndDialogWithoutOne) {
  Build(true);
  int own = 0;
  // A handler bound to button 1 takes the place of OnOK, so own rises while oks stays 0.
  dlg->Bind(1, Event::Clicked, [&] { ++own; });
  dlg->GotoDlgCtrl(1047);
  Press(Qt::Key_Return);
  EXPECT_EQ(own, 1);
  EXPECT_EQ(dlg->oks, 0);

  // A fresh dialog without the handler above; its button 1 is now a plain push button, so Enter
  // has no default button to press and goes to OnOK directly.
  Build(false);
  dlg->GotoDlgCtrl(1047);
  Press(Qt::Key_Return);
  EXPECT_EQ(dlg->oks, 1) << "without a default button Enter means OK";
}

TEST_F(KeyTest, CloseBoxAndAltF4CancelAndNeverCloseByThemselves) {
  Build(true);
  // close() returns false when the window refuses the close event. The request becomes an OnCancel
  // call, and with baseCancel false nothing ends the dialog.
  EXPECT_FALSE(dlg->window()->close());
  EXPECT_EQ(dlg->cancels, 1);
  EXPECT_TRUE(dlg->window()->isVisible());
  dlg->GotoDlgCtrl(1047);
  Press(Qt::Key_F4, Qt::AltModifier);
  EXPECT_EQ(dlg->cancels, 2);
  EXPECT_TRUE(dlg->window()->isVisible());
  // Now OnCancel passes on to CDialog::OnCancel, which does end the dialog.
  dlg->baseCancel = true;
  dlg->window()->close();
  EXPECT_FALSE(dlg->IsRunning());
}

TEST_F(KeyTest, KeysWithNoControlFocusedStillReachTheDialog) {
  struct NoFocus : ProbeDialog {
    using ProbeDialog::ProbeDialog;
    // Runs the normal initialisation but returns false, which keeps the framework from giving a
    // control the initial focus.
    bool OnInitDialog() override {
      ProbeDialog::OnInitDialog();
      return false;
    }
  } d(MakeTemplate(Form(true)));
  d.Create();
  ASSERT_TRUE(dktest::ShowActive(d));
  EXPECT_EQ(d.GetFocusId(), 0);
  // No template control has the focus, as the id 0 shows, yet the key must still pass the filter
  // once and cancel.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(d.cancels, 1);
  EXPECT_EQ(d.keys, (std::vector<int>{27}));
}

TEST_F(KeyTest, InitialFocusGoesToTheFirstTabStopWithItsTextSelected) {
  DialogTemplate t = MakeTemplate({{1056, ControlKind::Label, "x", 5, 5, 40, 8},
                                   {1047, ControlKind::Edit, "12", 50, 5, 40, 12, kTabStop}});
  ProbeDialog d(t);
  d.Create();
  ASSERT_TRUE(dktest::ShowActive(d));
  EXPECT_EQ(d.GetFocusId(), 1047);
  // Starting at -1 shows that EditGetSel really writes both values. The range 0 to 2 covers the
  // whole text "12", the end lying after the last character.
  int s = -1, e = -1;
  d.EditGetSel(1047, &s, &e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 2);
}

}  // namespace
