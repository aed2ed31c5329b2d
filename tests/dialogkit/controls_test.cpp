// Radio groups, edits (CR LF text, selection, change and focus-loss notifications) and combos.
#include <QAbstractItemView>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "dialogkit/ddx.h"
#include "fixtures.h"
#include "gtest/gtest.h"

using namespace dk;
using dktest::MakeTemplate;
using dktest::ProbeDialog;

namespace {

// The main window's port radios: 1043 alone, then a label that starts the group of 1044-1046.
DialogTemplate Ports() {
  // kGroup on a control opens a group that runs until the next control carrying the flag, whatever
  // its kind. The radios 1044 to 1046 have no flag themselves, so they hang on the label 1052;
  // 1060 opens a third group with 1061. Moving or reordering entries changes the groups.
  return MakeTemplate({
      {1043, ControlKind::RadioButton, "Enet", 60, 10, 31, 10, kGroup | kTabStop},
      {1052, ControlKind::Label, "Port:", 5, 10, 46, 8, kGroup},
      {1044, ControlKind::RadioButton, "COM", 91, 10, 31, 10},
      {1045, ControlKind::RadioButton, "LPT", 122, 10, 31, 10},
      {1046, ControlKind::RadioButton, "USB", 153, 10, 31, 10},
      {1060, ControlKind::RadioButton, "X", 5, 30, 31, 10, kGroup},
      {1061, ControlKind::RadioButton, "Y", 40, 30, 31, 10},
  });
}

// 1043 and 1060 are checked beforehand as witnesses on both sides of the middle group: if a click
// on 1044 or 1046 reached past its group, one of them would lose its check.
TEST(RadioGroups, AClickChecksItAndUnchecksOnlyTheRadiosOfItsGroup) {
  ProbeDialog dlg(Ports());
  dlg.Create();
  std::vector<int> clicked;
  // All radios clicked below are bound, and so are 1045 and 1060, which are not. The exact list
  // compared later therefore also shows that a radio losing its check is not notified: the click
  // on 1046 unchecks 1044 but adds just 1046.
  for (int id : {1043, 1044, 1045, 1046, 1060})
    dlg.Bind(id, Event::Clicked, [&, id] { clicked.push_back(id); });
  dlg.CheckDlgButton(1043, 1);
  dlg.CheckDlgButton(1060, 1);
  QTest::mouseClick(dlg.GetDlgItem(1044), Qt::LeftButton);
  EXPECT_EQ(dlg.IsDlgButtonChecked(1044), 1);
  EXPECT_EQ(dlg.IsDlgButtonChecked(1043), 1) << "1043 is a group of its own";
  QTest::mouseClick(dlg.GetDlgItem(1046), Qt::LeftButton);
  EXPECT_EQ(dlg.IsDlgButtonChecked(1044), 0);
  EXPECT_EQ(dlg.IsDlgButtonChecked(1046), 1);
  EXPECT_EQ(dlg.IsDlgButtonChecked(1060), 1) << "another group is untouched";
  // Clicking the checked radio keeps it checked and still notifies.
  QTest::mouseClick(dlg.GetDlgItem(1046), Qt::LeftButton);
  EXPECT_EQ(dlg.IsDlgButtonChecked(1046), 1);
  QTest::mouseClick(dlg.GetDlgItem(1043), Qt::LeftButton);
  EXPECT_EQ(dlg.IsDlgButtonChecked(1043), 1);
  EXPECT_EQ(clicked, (std::vector<int>{1044, 1046, 1046, 1043}));
  // Checking by program does not touch the group.
  dlg.CheckDlgButton(1045, 1);
  // 1045 and 1046 are now both checked, a state clicks would not produce. Code that checks a radio
  // by program has to uncheck the others itself.
  EXPECT_EQ(dlg.IsDlgButtonChecked(1046), 1);
  EXPECT_EQ(clicked.size(), 4u);
}

// Shared by the edit and combo tests: 1009 is the multi-line edit and 1050 the single-line one,
// 1000 is the sorted combo and 1037 the unsorted one. The button 1001 is there to take the focus
// away from them.
DialogTemplate Edits() {
  return MakeTemplate({
      {1009, ControlKind::Edit, "", 5, 5, 120, 50, kMultiLine | kWantReturn | kVScroll | kTabStop},
      {1050, ControlKind::Edit, "", 130, 5, 40, 12, kTabStop | kAutoHScroll},
      {1000, ControlKind::ComboDropDown, "", 130, 25, 60, 50, kSorted | kTabStop | kVScroll},
      {1037, ControlKind::ComboDropDown, "", 130, 45, 60, 50, kTabStop | kVScroll},
      {1001, ControlKind::PushButton, "Print", 130, 70, 50, 14, kTabStop},
  });
}

// The text is compared on both sides, in the widget with bare LF and through the dialog with CR
// LF, so a conversion missing in one direction cannot be hidden by the other.
TEST(Edits, MultiLineTextTravelsAsCrLfWhateverTheWidgetHolds) {
  ProbeDialog dlg(Edits());
  dlg.Create();
  dlg.SetDlgItemText(1009, "one\r\ntwo\r\n\r\nfour");
  auto* edit = qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(1009));
  EXPECT_EQ(edit->toPlainText(), QString("one\ntwo\n\nfour"));
  EXPECT_EQ(dlg.GetDlgItemText(1009), "one\r\ntwo\r\n\r\nfour");
  // A lone LF and a lone CR each count as a line break, so this text has three lines and comes
  // back with two CR LF pairs.
  dlg.SetDlgItemText(1009, "a\nb\rc");
  EXPECT_EQ(dlg.GetDlgItemText(1009), "a\r\nb\r\nc");
  // This goes straight to the widget, past the dialog's own conversion, so the CR LF read back
  // must be made when the text is read.
  edit->setPlainText("typed\nby user");
  EXPECT_EQ(dlg.GetDlgItemText(1009), "typed\r\nby user");
}

// Positions in this text: a 0, b 1, CR LF 2 and 3, the two Chinese characters 4 and 5, x 6, CR LF
// 7 and 8, z 9, end 10. The widget itself holds one position per line break, so both EditSetSel
// and EditGetSel have to translate. Qt gives a line break in selectedText as U+2029.
TEST(Edits, SelectionPositionsCountCrLfAsTwo) {
  ProbeDialog dlg(Edits());
  dlg.Create();
  dlg.SetDlgItemText(1009, "ab\r\n中文x\r\nz");
  struct Case {
    int start, end, wantStart, wantEnd;
    QString selected;
  } cases[] = {
      {6, 7, 6, 7, "x"},                       // after one CR LF
      {4, 6, 4, 6, "中文"},                    // characters, not bytes
      {0, -1, 0, 10, "ab\u2029中文x\u2029z"},  // -1: to the end
      {2, 4, 2, 4, "\u2029"},                  // the line break is two positions
      {9, 100, 9, 10, "z"},                    // clamped to the end
  };
  for (const auto& c : cases) {
    dlg.EditSetSel(1009, c.start, c.end);
    // Starting from -1 makes a getter that leaves its outputs alone fail, since no case expects -1
    // back.
    int s = -1, e = -1;
    dlg.EditGetSel(1009, &s, &e);
    EXPECT_EQ(s, c.wantStart) << c.start;
    EXPECT_EQ(e, c.wantEnd) << c.start;
    auto* edit = qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(1009));
    EXPECT_EQ(edit->textCursor().selectedText(), c.selected) << c.start;
  }
  dlg.SetDlgItemText(1050, "12345");
  dlg.EditSetSel(1050, 1, 3);
  int s = -1, e = -1;
  dlg.EditGetSel(1050, &s, &e);
  EXPECT_EQ(std::make_pair(s, e), std::make_pair(1, 3));
  // Just the equality of both ends is checked here; where the caret ends up is left open.
  dlg.EditSetSel(1050, -1, 0);
  dlg.EditGetSel(1050, &s, &e);
  EXPECT_EQ(s, e) << "start -1 takes the selection away";
}

// Both edits push their id into one list, so the comparisons check order and count together: one
// entry after the program's texts, then one more for each key pressed.
TEST(Edits, ChangeFiresForUserEditsAndForProgramTextsOfSingleLineEditsOnly) {
  ProbeDialog dlg(Edits());
  dlg.Create();
  ASSERT_TRUE(dktest::ShowActive(dlg));
  std::vector<int> changes;
  for (int id : {1009, 1050}) dlg.Bind(id, Event::Change, [&, id] { changes.push_back(id); });
  // A multi-line edit whose text the program sets tells nobody; a single-line one does, once.
  dlg.SetDlgItemText(1009, "x\r\ny");
  dlg.SetDlgItemText(1009, "other");
  // The field was empty, so this is a real change and gives the single 1050 expected below.
  dlg.SetDlgItemText(1050, "7");
  dlg.SetDlgItemText(1050, "7");  // the same text again: nothing
  EXPECT_EQ(changes, (std::vector<int>{1050}));
  EXPECT_EQ(dlg.GetDlgItemText(1009), "other");
  // GotoDlgCtrl also selects the whole text, so the key replaces it: "7" becomes "9" and not "79",
  // and further down "other" becomes "z".
  dlg.GotoDlgCtrl(1050);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_9);
  dlg.GotoDlgCtrl(1009);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z);
  EXPECT_EQ(changes, (std::vector<int>{1050, 1050, 1009}));
  EXPECT_EQ(dlg.GetDlgItemText(1050), "9");
  EXPECT_EQ(dlg.GetDlgItemText(1009), "z");
  // Data exchange into the controls is the program setting the text too.
  struct Form : ProbeDialog {
    using ProbeDialog::ProbeDialog;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 1009, text); }
    // The starting text differs from the one assigned later, so the UpdateData call below really
    // changes the control and a wrong notification would have its chance to fire.
    std::string text = "from\r\nmember";
  } form(Edits());
  form.Create();
  int formChanges = 0;
  // Bound after Create, so the counter covers just the exchange made by UpdateData.
  form.Bind(1009, Event::Change, [&] { ++formChanges; });
  form.text = "1b 40 G";
  EXPECT_TRUE(form.UpdateData(false));
  EXPECT_EQ(form.GetDlgItemText(1009), "1b 40 G");
  EXPECT_EQ(formChanges, 0);
}

// The handler's own write must not raise Change again, or it would call itself without end. This
// rests on the rule that program texts of a multi-line edit notify nobody.
TEST(Edits, ChangeHandlerThatWritesTheSameTextBackDoesNotLoop) {
  ProbeDialog dlg(Edits());
  dlg.Create();
  ASSERT_TRUE(dktest::ShowActive(dlg));
  int calls = 0;
  dlg.Bind(1009, Event::Change, [&] {
    ++calls;
    // Each call appends a character, so the text differs every time and a check for equal text
    // alone would not stop a loop. One key A gives "a", the handler makes it "a!", and calls stays
    // 1.
    dlg.SetDlgItemText(1009, dlg.GetDlgItemText(1009) + "!");
  });
  dlg.GotoDlgCtrl(1009);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(dlg.GetDlgItemText(1009), "a!");
}

// The list grows just when the focus really leaves a bound control. For the combo, its field and
// its dropped list count as inside, so neither typing nor opening the list may add an entry; the
// Tab at the end does.
TEST(Edits, KillFocusWhenTheEditOrComboLosesFocusToAnythingOutsideIt) {
  ProbeDialog dlg(Edits());
  dlg.Create();
  ASSERT_TRUE(dktest::ShowActive(dlg));
  std::vector<int> lost;
  for (int id : {1050, 1000}) dlg.Bind(id, Event::KillFocus, [&, id] { lost.push_back(id); });
  dlg.GotoDlgCtrl(1050);
  QTest::mouseClick(dlg.GetDlgItem(1001), Qt::LeftButton);  // a click moves the focus away
  EXPECT_EQ(lost, (std::vector<int>{1050}));
  dlg.GotoDlgCtrl(1000);
  auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(1000));
  QTest::keyClicks(QApplication::focusWidget(), "typed");
  EXPECT_TRUE(lost.size() == 1u) << "typing in the combo's field keeps the focus in the combo";
  dlg.ComboAddString(1000, "b");
  combo->showPopup();
  // Focus changes caused by the popup may be delivered through the event loop, so the events are
  // run before the count is looked at; otherwise a wrong notification could arrive after the
  // check.
  QApplication::processEvents();
  EXPECT_EQ(lost.size(), 1u) << "opening the list does not take the focus from the combo";
  combo->hidePopup();
  QApplication::processEvents();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(lost, (std::vector<int>{1050, 1000}));
}

TEST(Combos, SortedListsKeepCaseInsensitiveOrderAndAddingSelectsNothing) {
  ProbeDialog dlg(Edits());
  dlg.Create();
  std::vector<int> at;
  // The strings come in falling order without regard to case, so each one is inserted at index 0.
  // "rab" is the telling one: compared by bytes, lower case sorts after upper case and it would
  // land at index 3, behind "VUV58 Adireru".
  for (const char* s : {"VUV58 Adireru", "RIR80 Evudeva", "RAD76 Ozuzir", "rab", "COM1"}) {
    at.push_back(dlg.ComboAddString(1000, s));
  }
  EXPECT_EQ(at, (std::vector<int>{0, 0, 0, 0, 0}));
  std::vector<std::string> items;
  for (int i = 0; i < dlg.ComboGetCount(1000); ++i) items.push_back(dlg.ComboGetLBText(1000, i));
  EXPECT_EQ(items, (std::vector<std::string>{"COM1", "rab", "RAD76 Ozuzir", "RIR80 Evudeva",
                                             "VUV58 Adireru"}));
  EXPECT_EQ(dlg.ComboGetCurSel(1000), -1);
  EXPECT_EQ(dlg.GetDlgItemText(1000), "");
  // Unsorted: appended in order.
  for (const char* s : {"UPC_A", "CODE39", "无"}) dlg.ComboAddString(1037, s);
  EXPECT_EQ(dlg.ComboGetLBText(1037, 2), "无");
  // An index past the last entry gives an empty string, not a failure.
  EXPECT_EQ(dlg.ComboGetLBText(1037, 3), "");
}

TEST(Combos, SelectionDeletionAndFindFollowThePlatform) {
  ProbeDialog dlg(Edits());
  dlg.Create();
  for (const char* s : {"UPC_A", "CODE39", "CODE128", "无"}) dlg.ComboAddString(1037, s);
  EXPECT_EQ(dlg.ComboSetCurSel(1037, 3), 3);
  EXPECT_EQ(dlg.GetDlgItemText(1037), "无");
  // The search begins at the entry after "after", wraps at the end and compares prefixes without
  // regard to case. With after 2, "code" looks at 3, then 0, and finds 1. An empty prefix matches
  // the first entry looked at, and 7, beyond the list, still finds "CODE1" at 2.
  struct Find {
    int after;
    const char* prefix;
    int want;
  } finds[] = {{-1, "code", 1}, {1, "CODE", 2}, {2, "code", 1}, {-1, "无", 3},
               {3, "u", 0},     {-1, "x", -1},  {-1, "", 0},    {7, "CODE1", 2}};
  for (const auto& f : finds)
    EXPECT_EQ(dlg.ComboFindString(1037, f.after, f.prefix), f.want) << f.prefix;
  // Deleting the selected entry leaves no selection; the remaining count comes back.
  EXPECT_EQ(dlg.ComboDeleteString(1037, 3), 3);
  EXPECT_EQ(dlg.ComboGetCurSel(1037), -1);
  // Deleting an index that does not exist returns -1 and not the remaining count.
  EXPECT_EQ(dlg.ComboDeleteString(1037, 9), -1);
  dlg.ComboAddString(1037, "Empty");
  // The list is now UPC_A, CODE39, CODE128, Empty. With CODE39 selected at 1, deleting index 0
  // moves it to 0, so the selection follows the entry and not the number.
  dlg.ComboSetCurSel(1037, 1);
  EXPECT_EQ(dlg.ComboDeleteString(1037, 0), 3);
  EXPECT_EQ(dlg.ComboGetCurSel(1037), 0)
      << "the selected entry stays selected when one before it goes";
  EXPECT_EQ(dlg.GetDlgItemText(1037), "CODE39");
  // An index out of range is more than a refused call: it also drops the current selection and
  // empties the field.
  EXPECT_EQ(dlg.ComboSetCurSel(1037, 8), -1);
  EXPECT_EQ(dlg.ComboGetCurSel(1037), -1);
  EXPECT_EQ(dlg.GetDlgItemText(1037), "");
  dlg.ComboResetContent(1037);
  EXPECT_EQ(dlg.ComboGetCount(1037), 0);
}

// An edited field leaves no entry selected while the list is closed; with the list open the first
// entry that begins with the text is selected. The field keeps what was typed, and typing is no
// selection change.
TEST(Combos, TypingDecidesTheSelectionAsThePlatformsComboDoes) {
  ProbeDialog dlg(Edits());
  dlg.Create();
  ASSERT_TRUE(dktest::ShowActive(dlg));
  int selChanges = 0;
  dlg.Bind(1037, Event::SelChange, [&] { ++selChanges; });
  for (const char* s : {"UPC_A", "CODE39", "CODE128", "无"}) dlg.ComboAddString(1037, s);
  auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(1037));
  // Typing "CODE39" with the list closed selects nothing although it equals an entry. With the
  // list open, "co" takes the first match at 1, "code12" passes over CODE39 and takes 2, and
  // "UPC_A plus" matches nothing because the entry has to begin with the text, not the other way
  // round.
  struct Case {
    bool listOpen;
    const char* typed;
    int selected;
  } cases[] = {
      {false, "XYZ", -1}, {false, "CODE", -1}, {false, "CODE39", -1},    {true, "XYZ", -1},
      {true, "co", 1},    {true, "code12", 2}, {true, "UPC_A plus", -1}, {true, "无", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case starts with entry 0 selected, so an expected -1 shows that typing cleared the
    // selection and not that there was none.
    dlg.ComboSetCurSel(1037, 0);
    if (c.listOpen) combo->showPopup();
    // The keys go to the field itself, as on the platform, where the field keeps the focus.
    QLineEdit* field = combo->lineEdit();
    field->selectAll();
    const QString typed = QString::fromUtf8(c.typed);
    // toLatin1 cannot hold the Chinese character and puts a replacement in its place, so the bytes
    // differ from the UTF-8 source and the input method branch is taken. Plain ASCII compares
    // equal and is sent as keys.
    if (typed.toLatin1() == QByteArray(c.typed)) {
      QTest::keyClicks(field, typed);
    } else {
      QInputMethodEvent commit;  // Chinese comes through the input method
      commit.setCommitString(typed);
      QApplication::sendEvent(field, &commit);
    }
    EXPECT_EQ(dlg.ComboGetCurSel(1037), c.selected);
    EXPECT_EQ(dlg.GetDlgItemText(1037), c.typed);
    // The cursor right behind the typed text shows that selecting an entry did not complete or
    // rewrite the field: after "co" it stands at 2.
    EXPECT_EQ(field->cursorPosition(), typed.size());
    combo->hidePopup();
    QApplication::processEvents();
  }
  // Emptying the field selects nothing either.
  dlg.ComboSetCurSel(1037, 2);
  combo->lineEdit()->selectAll();
  QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(dlg.ComboGetCurSel(1037), -1);
  EXPECT_EQ(selChanges, 0);
  // A typed text equal to an entry selects nothing either, nor does leaving the field.
  dlg.ComboSetCurSel(1037, 0);
  ASSERT_TRUE(dktest::ShowActive(dlg));  // the list took the activation for a while
  dlg.GotoDlgCtrl(1037);
  QTest::keyClicks(combo->lineEdit(), "CODE39");
  QTest::mouseClick(dlg.GetDlgItem(1001), Qt::LeftButton);
  EXPECT_NE(dlg.GetFocusId(), 1037);
  EXPECT_EQ(dlg.ComboGetCurSel(1037), -1);
  EXPECT_EQ(dlg.GetDlgItemText(1037), "CODE39");
  EXPECT_EQ(selChanges, 0);
  // The program setting the field's text leaves the selection alone.
  dlg.ComboSetCurSel(1037, 1);
  // Unlike typing, this leaves entry 1 selected while the field shows a text that matches no
  // entry, so selection and field text can differ.
  dlg.SetDlgItemText(1037, "XYZ");
  EXPECT_EQ(dlg.ComboGetCurSel(1037), 1);
}

// One counter runs through the whole test: it stays 0 for ComboSetCurSel, becomes 1 with the arrow
// key and 2 with the mouse.
TEST(Combos, SelChangeFiresWhenTheUserPicksNotWhenTheProgramSelects) {
  ProbeDialog dlg(Edits());
  dlg.Create();
  ASSERT_TRUE(dktest::ShowActive(dlg));
  int selChanges = 0;
  dlg.Bind(1037, Event::SelChange, [&] { ++selChanges; });
  for (const char* s : {"UPC_A", "CODE39", "无"}) dlg.ComboAddString(1037, s);
  dlg.ComboSetCurSel(1037, 2);
  EXPECT_EQ(selChanges, 0);
  auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(1037));
  // Picking with the keyboard in the field.
  dlg.SetFocusTo(1037);
  // Up moves from entry 2 to entry 1, so the program's selection above is also the starting point
  // of this step.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(selChanges, 1);
  EXPECT_EQ(dlg.ComboGetCurSel(1037), 1);
  // Picking from the dropped list.
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  // The click below is aimed at the rectangle of row 0, so the list's window has to be on the
  // screen and laid out first. visualRect is in viewport coordinates, which is why the viewport
  // gets the click.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
  QModelIndex first = view->model()->index(0, 0);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
  QApplication::processEvents();
  EXPECT_EQ(selChanges, 2);
  EXPECT_EQ(dlg.ComboGetCurSel(1037), 0);
  EXPECT_EQ(dlg.GetDlgItemText(1037), "UPC_A");
}

}  // namespace
