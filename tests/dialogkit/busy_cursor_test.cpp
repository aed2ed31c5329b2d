// When the busy cursor is on: through a command handler, lifted while a message box or a dialog
// waits for the user and back when the handler goes on, never for typing. (What the X server
// shows is checked on a real display by the IP reset's test.)
#include "dialogkit/busy_cursor.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "dialogkit/messagebox.h"
#include "fixtures.h"
#include "gtest/gtest.h"

using namespace dk;
using dktest::MakeTemplate;
using dktest::ProbeDialog;

namespace {

DialogTemplate Window() {
  return MakeTemplate({
      {10, ControlKind::PushButton, "Go", 140, 80, 50, 14, kTabStop},
      {15, ControlKind::Edit, "", 60, 40, 60, 12, kTabStop | kAutoHScroll},
  });
}

bool OverrideIsWait() {
  return QApplication::overrideCursor() &&
         QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

TEST(BusyCursor, CommandHandlerRunsUnderItAndABoxOrDialogLiftsIt) {
  ProbeDialog dlg(Window());
  dlg.Create();
  std::vector<std::pair<bool, bool>> seen;  // (BusyCursorShown, override cursor is the wait one)
  auto look = [&] { seen.emplace_back(BusyCursorShown(), OverrideIsWait()); };
  ScopedRecorder boxes;
  boxes.recorder().onShow = [&](const MessageRecord&) { look(); };
  ModalHook previous = SetModalHook([&](CDialog& d) {
    look();
    d.EndDialog(IDOK);
  });
  dlg.Bind(10, Event::Clicked, [&] {
    look();                                       // working
    dlg.MessageBox("text", "title", Icon::Stop);  // waiting for the user
    look();                                       // working again
    ProbeDialog child(Window(), &dlg);
    child.DoModal();  // a dialog of its own: the user works in it
    look();
  });
  dlg.Bind(15, Event::Change, [&] { look(); });

  EXPECT_FALSE(BusyCursorShown());
  QTest::mouseClick(qobject_cast<QPushButton*>(dlg.GetDlgItem(10)), Qt::LeftButton);
  const std::vector<std::pair<bool, bool>> expected = {
      {true, true}, {false, false}, {true, true}, {false, false}, {true, true}};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(BusyCursorShown());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  seen.clear();
  dlg.SetDlgItemText(15, "typed");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_pair(false, false)) << "typing must not flash the busy cursor";
  SetModalHook(previous);
}

TEST(BusyCursor, ScopesNestAndAPauseInsideAPauseKeepsItOff) {
  {
    BusyCursor outer;
    {
      BusyCursor inner;
      EXPECT_TRUE(BusyCursorShown());
    }
    EXPECT_TRUE(BusyCursorShown());
    {
      BusyCursorPause a;
      BusyCursorPause b;
      EXPECT_FALSE(BusyCursorShown());
    }
    EXPECT_TRUE(BusyCursorShown());
    EXPECT_TRUE(OverrideIsWait());
  }
  EXPECT_FALSE(BusyCursorShown());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  {
    BusyCursorPause pause;  // a box with no handler working: nothing to lift, nothing to restore
    EXPECT_FALSE(BusyCursorShown());
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
