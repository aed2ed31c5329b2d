// Timers, menus and the About entry.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <chrono>
#include <thread>

#include "fixtures.h"
#include "gtest/gtest.h"

using namespace dk;
using dktest::MakeTemplate;
using dktest::ProbeDialog;

namespace {

// The style flags include the minimise box but no maximise box, which the window flags test
// depends on. The lower right part is left free of controls for the right click on the background.
DialogTemplate Simple() {
  return MakeTemplate({{1, ControlKind::DefPushButton, "OK", 10, 10, 50, 14, kTabStop},
                       {1065, ControlKind::Label, "notice", 10, 40, 80, 8}},
                      200, 100, "宋体", 10,
                      kWsSysMenu | kWsMinimizeBox | kWsModalFrame | kWsAppWindow);
}

TEST(Timers, TickCallsOnTimerWithItsIdAndKillStopsIt) {
  ProbeDialog dlg(Simple());
  dlg.Create();
  dlg.SetTimer(1, 5);
  EXPECT_TRUE(dlg.IsTimerRunning(1));
  // Waiting for two ticks, not one, shows that the timer repeats. The wait ends as soon as they
  // are there, so 2000 ms is just the upper limit.
  EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.timerIds.size() >= 2; }, 2000));
  dlg.KillTimer(1);
  EXPECT_FALSE(dlg.IsTimerRunning(1));
  for (unsigned id : dlg.timerIds) EXPECT_EQ(id, 1u);
  std::size_t seen = dlg.timerIds.size();
  QTest::qWait(30);  // six periods of time on purpose: a killed timer must stay silent through them
  EXPECT_EQ(dlg.timerIds.size(), seen);
}

TEST(Timers, TicksDoNotPileUpBehindABlockingHandler) {
  // Real timing is the point here: a 10 ms timer whose handler blocks 50 ms.
  ProbeDialog dlg(Simple());
  dlg.Create();
  std::vector<qint64> starts;
  QElapsedTimer clock;
  clock.start();
  dlg.onTimer = [&](unsigned) {
    // The time is taken before the sleep, so neighbouring entries are at least one block of about
    // 50 ms apart if no tick is handled inside another.
    starts.push_back(clock.elapsed());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  dlg.SetTimer(1, 10);
  QTest::qWait(400);
  dlg.KillTimer(1);
  ASSERT_GE(starts.size(), 3u);
  // Queued ticks would run back to back; delivered once, each starts a full block after the last.
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 45) << i;
  // Handlers of 50 ms fit eight times into 400 ms, and one more may start at the edge, so nine is
  // the most. A tick queued for every 10 ms would keep coming with no pause.
  EXPECT_LE(starts.size(), 400u / 50u + 1);
}

TEST(Timers, SetTimerAgainRestartsTheSameTimer) {
  ProbeDialog dlg(Simple());
  dlg.Create();
  dlg.SetTimer(1, 1000);
  // The first period of 1000 ms is longer than the 500 ms waited below, so a tick in that time can
  // come just from the new period.
  dlg.SetTimer(1, 5);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg.timerIds.empty(); }, 500));
}

// Headings have the id 0 and a list of entries; the entries have a command id and an empty list.
// 131 is the id of the menu as a whole.
MenuTemplate Chinese() {
  return MenuTemplate{131,
                      {{"设置", 0, {{"钱箱功能设置", 1027, {}}, {"波特率设置", 32772, {}}}},
                       {"帮助", 0, {{"关于", 32771, {}}}}}};
}

TEST(Menus, SetMenuBuildsTheBarAboveTheClientAreaAndCommandsDispatch) {
  ProbeDialog dlg(Simple());
  dlg.Create();
  // Height and button position are measured before the bar exists. Afterwards the window must have
  // grown by exactly the bar's height and the button moved down by the same amount, so the client
  // area keeps its size.
  const int heightWithout = dlg.window()->height();
  QWidget* ok = dlg.GetDlgItem(1);
  const QPoint okBefore = ok->mapTo(dlg.window(), QPoint(0, 0));
  dlg.SetMenu(Chinese());
  EXPECT_EQ(dlg.CurrentMenuId(), 131);
  // The texts come heading first, then its entries, before the next heading.
  EXPECT_EQ(dlg.MenuTexts(),
            (std::vector<std::string>{"设置", "钱箱功能设置", "波特率设置", "帮助", "关于"}));
  auto* bar = dlg.window()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_GT(bar->height(), 0);
  EXPECT_EQ(dlg.window()->height(), heightWithout + bar->height());
  EXPECT_EQ(ok->mapTo(dlg.window(), QPoint(0, 0)), okBefore + QPoint(0, bar->height()));

  std::vector<int> commands;
  dlg.Bind(1027, Event::Command, [&] { commands.push_back(1027); });
  dlg.Bind(32771, Event::Command, [&] { commands.push_back(32771); });
  // One command is sent by id and the other through the menu's action; both must reach the same
  // kind of binding, in this order.
  dlg.TriggerMenuCommand(32771);
  // Picking the entry the way a user does: through the drop-down's own action.
  QMenu* settings = bar->actions().at(0)->menu();
  ASSERT_NE(settings, nullptr);
  settings->actions().at(0)->trigger();
  EXPECT_EQ(commands, (std::vector<int>{32771, 1027}));

  // Removing the menu has to give back the height the bar had added, not merely hide the bar.
  dlg.DestroyMenu();
  EXPECT_EQ(dlg.CurrentMenuId(), 0);
  EXPECT_TRUE(dlg.MenuTexts().empty());
  EXPECT_EQ(dlg.window()->height(), heightWithout);
}

TEST(AboutEntry, RightClickOnTheBackgroundOffersItAndItSendsTheCommand) {
  ProbeDialog dlg(Simple());
  dlg.Create();
  ASSERT_TRUE(dktest::ShowActive(dlg));
  dlg.AppendAboutEntry("关于 Quellin(&A)...");
  // The parent of the button is the surface the controls lie on. A point 5 pixels from its lower
  // right corner is clear of both the button and the label.
  QWidget* background = dlg.GetDlgItem(1)->parentWidget();
  QPoint empty(background->width() - 5, background->height() - 5);
  QContextMenuEvent event(QContextMenuEvent::Mouse, empty, background->mapToGlobal(empty));
  QApplication::sendEvent(background, &event);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QAction* entry = nullptr;
  // The menu also holds a separator, which is skipped to reach the entry itself; that the
  // separator comes first is checked below.
  for (QAction* a : menu->actions()) {
    if (!a->isSeparator()) entry = a;
  }
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(), QString("关于 Quellin(&A)..."));
  EXPECT_TRUE(menu->actions().front()->isSeparator());
  entry->trigger();
  // The menu has to be closed before the key is tried, otherwise the popup found afterwards could
  // still be this one.
  menu->close();
  EXPECT_EQ(dlg.sysCommands, (std::vector<unsigned>{SC_ABOUT}));
  dlg.TriggerAboutEntry();
  EXPECT_EQ(dlg.sysCommands.size(), 2u);
  // Alt+Space, the system menu's key, opens the same menu.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dlg.window(),
                  Qt::Key_Space, Qt::AltModifier);
  auto* byKey = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(byKey, nullptr);
  EXPECT_EQ(byKey, menu);
  byKey->close();
}

// Without AppendAboutEntry the key opens no menu, and triggering the entry by program sends no
// command either.
TEST(AboutEntry, NoEntryNoMenu) {
  ProbeDialog dlg(Simple());
  dlg.Create();
  ASSERT_TRUE(dktest::ShowActive(dlg));
  QTest::keyClick(dlg.window(), Qt::Key_Space, Qt::AltModifier);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  dlg.TriggerAboutEntry();
  EXPECT_TRUE(dlg.sysCommands.empty());
}

TEST(WindowFlags, FixedSizeMinimiseBoxNoMaximiseBox) {
  ProbeDialog dlg(Simple());
  dlg.Create();
  QDialog* w = dlg.window();
  // Equal minimum and maximum sizes are how Qt expresses a window the user cannot resize.
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
}

}  // namespace
