// The busy cursor as the X server shows it: the pointer rests on the real main window on a real
// (virtual) X display while the IP reset runs, and the cursor image is read back through XFixes
// while the reset waits, while its message box is up, and after it.
#include <gtest/gtest.h>

#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

#include "dialogkit/busy_cursor.h"
#include "dialogkit/messagebox.h"
#include "platform/clock.h"
#include "tests/netconfig_handlers/x_cursor_reader.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/PosApp.h"
#include "tillora/window/PosDlg.h"

using namespace tillora;

namespace {

// Sleeps take no time and let the test look at the screen while the procedure waits.
class WatchingClock : public platform::VirtualClock {
 public:
  void Sleep(unsigned ms) override {
    VirtualClock::Sleep(ms);
    if (onSleep) onSleep();
  }
  std::function<void()> onSleep;
};

// Lets Qt and the X server work through what is queued. Used where there is nothing to poll
// for: the normal cursor is whatever shows once both are quiet.
void Settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(20);
  }
}

TEST(BusyCursorOnX11, ShownWhileTheIpResetWaitsAndGoneAtItsBoxAndAfterIt) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run this test through run-on-xvfb.sh";
  NETNS_OR_SKIP();
  // An Ethernet adapter of the namespace's own, so that the reset has a computer side to work on.
  testnet::NamedNetns ns("busycur");
  testnet::VethPair veth("vh0", ns, "vp0");
  ASSERT_TRUE(ns.ok() && veth.ok() && veth.AddLocalAddress("10.1.2.30/24") && veth.Up())
      << ns.error() << veth.error();

  XCursorReader x;
  ASSERT_TRUE(x.ok()) << "no X display or no XFixes";

  CPosDlg dlg;
  dlg.Create();
  QWidget* window = dlg.window();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  dlg.ComboSetCurSel(IDC_MODEL, 0);  // a model of the short command form: no guard to check
  dlg.OnModelKillFocus();
  Settle();
  // On the window's background, away from the buttons.
  const QPoint spot = window->mapToGlobal(QPoint(window->width() / 2, 4));
  x.MovePointerTo(spot.x(), spot.y());
  Settle();

  const CursorImage normal = x.Cursor();
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  CursorImage busy;
  // Until the X server shows another cursor; the check below tells when it never did.
  static_cast<void>(QTest::qWaitFor(
      [&] {
        busy = x.Cursor();
        return busy != normal;
      },
      3000));
  QGuiApplication::restoreOverrideCursor();
  Settle();
  ASSERT_FALSE(normal.pixels.empty());
  ASSERT_NE(normal, busy) << "the busy cursor cannot be told from the normal one here";
  ASSERT_TRUE(x.WaitForCursor(normal));

  WatchingClock clock;
  int sleeps = 0, busyAtSleep = 0;
  clock.onSleep = [&] {
    ++sleeps;
    if (x.WaitForCursor(busy)) ++busyAtSleep;
  };
  platform::SetClock(&clock);
  dk::ScopedRecorder boxes;
  int normalAtBox = 0;
  boxes.recorder().onShow = [&](const dk::MessageRecord&) {
    if (x.WaitForCursor(normal)) ++normalAtBox;
  };

  QTest::mouseClick(dlg.GetDlgItem(IDC_SET_IP), Qt::LeftButton);
  platform::SetClock(nullptr);

  EXPECT_GT(sleeps, 0) << "the reset never waited";
  EXPECT_EQ(busyAtSleep, sleeps) << "the busy cursor was missing while the reset waited";
  ASSERT_FALSE(boxes.records().empty()) << "the reset ended without a message";
  EXPECT_EQ(normalAtBox, static_cast<int>(boxes.records().size()))
      << "the busy cursor stayed over a message box waiting for the user";
  EXPECT_FALSE(dk::BusyCursorShown());
  EXPECT_TRUE(x.WaitForCursor(normal)) << "the busy cursor stayed after the reset";
  window->hide();
}

}  // namespace
