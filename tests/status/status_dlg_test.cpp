// The status monitor window: texts, start, poll, stop and exit, against the virtual printer in the
// test's own network namespace. The monitor tests run the Qt event loop for real: the 10 ms timer
// and the 100 ms wait for each answer are what is being tested.
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <iostream>
#include <memory>

#include "dialogkit/layout_check.h"
#include "gtest/gtest.h"
#include "tests/status/status_fixture.h"
#include "tests/support/netns.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/StatusDlg.h"

using namespace tillora;

namespace statustest {
namespace {

using std::chrono::milliseconds;
using testsim::ControlRequest;
using testsim::SimEvent;
using testsim::SimProcess;

constexpr Boxes kNone = {0, 0, 0, 0, 0, 0};
// 7F 80 08 00: every flag but the drawer, whose bit reads "closed".
constexpr Boxes kAllButDrawer = {0, 1, 1, 1, 1, 1};

void ExpectRecord(const dk::MessageRecord& r, bool english) {
  EXPECT_EQ(r.text, english ? "Get data failed!" : "获取数据失败!");
  EXPECT_EQ(r.title, "Error");
  EXPECT_EQ(r.icon, dk::Icon::Stop);
  EXPECT_EQ(r.ownerCaption, "Status");
}

bool ClosedByUs(const SimEvent& l, const std::string& conn) {
  return l.kind == "close" && l.Get("port") == "4000" && l.Get("conn") == conn &&
         l.Get("by") == "peer";
}

TEST(StatusWindow, TextsFollowTheLanguageAtOpeningAndFitTheirControls) {
  struct Case {
    bool english;
    std::vector<std::pair<int, std::string>> texts;
  };
  const Case cases[] = {
      {false,
       {{IDC_STATUS_PAPERLESS, "缺纸"},
        {IDC_STATUS_DRAWER_OPENED, "钱箱开"},
        {IDC_STATUS_MOVE_PAPER, "走纸"},
        {IDC_STATUS_COVER_OPENED, "面盖开"},
        {IDC_STATUS_CUT_PAPER, "切纸"},
        {IDC_STATUS_SYSTEM_BUSY, "系统忙"},
        {IDC_STATUS_START, "开始监视"},
        {IDC_STATUS_STOP, "停止监视"},
        {2, "退出"}}},
      {true,
       {{IDC_STATUS_PAPERLESS, "Paperless"},
        {IDC_STATUS_DRAWER_OPENED, "DrawerOpened"},
        {IDC_STATUS_MOVE_PAPER, "MovePaper"},
        {IDC_STATUS_COVER_OPENED, "CoverOpened"},
        {IDC_STATUS_CUT_PAPER, "CutPaper"},
        {IDC_STATUS_SYSTEM_BUSY, "SystemBusy"},
        {IDC_STATUS_START, "StartMonitor"},
        {IDC_STATUS_STOP, "StopMonitor"},
        {2, "Exit"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english ? "English" : "Chinese");
    CStatusDlg dlg(kLoopback);
    {
      LanguageScope lang(c.english);
      dlg.Create();
    }
    // The language in force when the window opened decides, not the one at the moment.
    for (const auto& [id, text] : c.texts) EXPECT_EQ(dlg.GetDlgItemText(id), text) << id;
    EXPECT_EQ(dlg.window()->windowTitle().toStdString(), "Status");
    EXPECT_TRUE(AllDisabled(dlg));
    EXPECT_EQ(Checked(dlg), kNone);
    EXPECT_FALSE(dlg.IsTimerRunning(1));
    EXPECT_TRUE(dlg.IsDlgItemEnabled(IDC_STATUS_START));
    EXPECT_TRUE(dlg.IsDlgItemEnabled(IDC_STATUS_STOP));
    EXPECT_FALSE(dlg.m_link.holdsSocket());
    for (const auto& p : dk::CheckLayout(dlg))
      ADD_FAILURE() << "control " << p.id << " \"" << p.text << "\" " << p.what;
  }
}

TEST(StatusWindow, FailedFirstStartShowsOneErrorAndLeavesTheBoxesDisabled) {
  NETNS_OR_SKIP();  // nothing listens on port 4000 here: the connection is refused
  for (bool english : {false, true}) {
    SCOPED_TRACE(english ? "English" : "Chinese");
    LanguageScope lang(english);
    dk::ScopedRecorder rec;
    CStatusDlg dlg(kLoopback);
    dlg.Create();
    Click(dlg, IDC_STATUS_START);
    ASSERT_EQ(rec.records().size(), 1u);
    ExpectRecord(rec.records()[0], english);
    EXPECT_TRUE(AllDisabled(dlg));
    EXPECT_EQ(Checked(dlg), kNone);
    EXPECT_FALSE(dlg.IsTimerRunning(1));
    EXPECT_EQ(dlg.m_link.port(), 4000);
    // Stop while idle only clears what is already clear.
    Click(dlg, IDC_STATUS_STOP);
    EXPECT_TRUE(AllDisabled(dlg));
    EXPECT_EQ(rec.records().size(), 1u);
  }
}

TEST(StatusMonitor, BoxesFollowThePrinterStatus) {
  NETNS_OR_SKIP();
  SimProcess sim(SimArgs({"--status", "14000000"}));
  ASSERT_TRUE(sim.ready()) << sim.failure();
  dk::ScopedRecorder rec;
  CStatusDlg dlg(kLoopback);
  dlg.Create();
  Click(dlg, IDC_STATUS_START);
  EXPECT_TRUE(rec.records().empty());
  EXPECT_TRUE(AllEnabled(dlg));
  EXPECT_TRUE(dlg.IsTimerRunning(1));
  ASSERT_TRUE(SpinUntil([&] { return Queries(sim) >= 2; }));
  EXPECT_EQ(Checked(dlg), kNone) << "14 00 00 00: drawer closed, nothing else";

  struct Case {
    const char* status;
    Boxes boxes;  // DrawerOpened, SystemBusy, CoverOpened, MovePaper, CutPaper, Paperless
  };
  const Case cases[] = {
      {"10 00 00 00", {1, 0, 0, 0, 0, 0}},  // drawer bit clear: the drawer is open
      {"7F 80 08 00", kAllButDrawer},
      {"2C 00 00 00", {0, 1, 1, 0, 0, 0}},
      {"00 80 08 00", {1, 0, 0, 0, 1, 1}},
      {"44 00 00 00", {0, 0, 0, 1, 0, 0}},
      {"97 7F F7 FF", kNone},                  // every bit but the six read
      {"18 00 00 00 FF", {1, 1, 0, 0, 0, 0}},  // a fifth byte is ignored
      // Longer than a poll reads: every answer must still be read from its first byte.
      {"48 00 00 00 00 00", {1, 1, 0, 1, 0, 0}},
      {"14 00 00 00", kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ASSERT_EQ(ControlRequest(sim.controlPath(), std::string("status ") + c.status), "ok");
    EXPECT_TRUE(SpinUntil([&] { return Checked(dlg) == c.boxes; }))
        << "showing " << Describe(Checked(dlg)) << ", want " << Describe(c.boxes);
    // And it stays so over the next polls.
    const std::size_t seen = Queries(sim);
    ASSERT_TRUE(SpinUntil([&] { return Queries(sim) >= seen + 3; }));
    EXPECT_EQ(Checked(dlg), c.boxes) << "showing " << Describe(Checked(dlg));
  }

  // A click on an enabled box lasts only until the next answer.
  Click(dlg, IDC_STATUS_CUT_PAPER);
  EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_STATUS_CUT_PAPER), 1);
  EXPECT_TRUE(SpinUntil([&] { return Checked(dlg) == kNone; }));
  EXPECT_TRUE(rec.records().empty());
  EXPECT_EQ(sim.Count(IsStatusAccept), 1u) << "one connection for the whole run";
}

TEST(StatusMonitor, StartThenStopClearsAndDisablesTheBoxesAndKeepsTheConnection) {
  NETNS_OR_SKIP();
  SimProcess sim(SimArgs({"--status", "7F800800"}));
  ASSERT_TRUE(sim.ready()) << sim.failure();
  dk::ScopedRecorder rec;
  CStatusDlg dlg(kLoopback);
  dlg.Create();
  Click(dlg, IDC_STATUS_START);
  ASSERT_TRUE(SpinUntil([&] { return Checked(dlg) == kAllButDrawer; }));

  Click(dlg, IDC_STATUS_STOP);
  EXPECT_EQ(Checked(dlg), kNone);
  EXPECT_TRUE(AllDisabled(dlg));
  EXPECT_FALSE(dlg.IsTimerRunning(1));
  const std::size_t queries = Queries(sim);
  Spin(milliseconds(350));
  EXPECT_EQ(Queries(sim), queries) << "no polls after stop";
  EXPECT_EQ(Checked(dlg), kNone);
  EXPECT_TRUE(dlg.m_link.holdsSocket());
  EXPECT_EQ(sim.Count([](const SimEvent& l) { return l.kind == "close"; }), 0u)
      << "stop leaves the connection open";

  // A second stop is harmless; a new start connects afresh and closes the old connection.
  Click(dlg, IDC_STATUS_STOP);
  EXPECT_TRUE(AllDisabled(dlg));
  Click(dlg, IDC_STATUS_START);
  EXPECT_TRUE(AllEnabled(dlg));
  EXPECT_TRUE(sim.WaitFor([](const SimEvent& l) { return ClosedByUs(l, "1"); }));
  EXPECT_TRUE(SpinUntil([&] { return Checked(dlg) == kAllButDrawer; }));
  EXPECT_GE(Queries(sim, "2"), 1u);
  EXPECT_TRUE(rec.records().empty());
}

TEST(StatusMonitor, StartingTwiceReconnectsAndPollsTheNewConnection) {
  NETNS_OR_SKIP();
  SimProcess sim(SimArgs());
  ASSERT_TRUE(sim.ready()) << sim.failure();
  dk::ScopedRecorder rec;
  CStatusDlg dlg(kLoopback);
  dlg.Create();
  Click(dlg, IDC_STATUS_START);
  ASSERT_TRUE(SpinUntil([&] { return Queries(sim, "1") >= 2; }));
  Click(dlg, IDC_STATUS_START);
  EXPECT_TRUE(rec.records().empty());
  EXPECT_TRUE(dlg.IsTimerRunning(1));
  EXPECT_TRUE(AllEnabled(dlg));
  ASSERT_TRUE(sim.WaitFor([](const SimEvent& l) { return ClosedByUs(l, "1"); }));
  const std::size_t onFirst = Queries(sim, "1");
  EXPECT_TRUE(SpinUntil([&] { return Queries(sim, "2") >= 3; }));
  EXPECT_EQ(Queries(sim, "1"), onFirst);
  EXPECT_EQ(sim.Count(IsStatusAccept), 2u);
}

TEST(StatusMonitor, FailedRestartKeepsPollingSilentlyAndGreysTheLastValues) {
  NETNS_OR_SKIP();
  auto sim = std::make_unique<SimProcess>(SimArgs({"--status", "7F800800"}));
  ASSERT_TRUE(sim->ready()) << sim->failure();
  dk::ScopedRecorder rec;
  CStatusDlg dlg(kLoopback);
  dlg.Create();
  Click(dlg, IDC_STATUS_START);
  ASSERT_TRUE(SpinUntil([&] { return Checked(dlg) == kAllButDrawer; }));

  // The printer goes away: its connection ends and the new attempt is refused.
  EXPECT_EQ(sim->Stop(), 0);
  Click(dlg, IDC_STATUS_START);
  ASSERT_EQ(rec.records().size(), 1u);
  ExpectRecord(rec.records()[0], false);
  EXPECT_TRUE(dlg.IsTimerRunning(1));

  // Without answers the boxes go grey with the values last read; polling goes on in silence.
  EXPECT_TRUE(SpinUntil([&] { return AllDisabled(dlg); }));
  EXPECT_EQ(Checked(dlg), kAllButDrawer) << "showing " << Describe(Checked(dlg));
  Spin(milliseconds(300));
  EXPECT_TRUE(AllDisabled(dlg));
  EXPECT_TRUE(dlg.IsTimerRunning(1));
  EXPECT_EQ(rec.records().size(), 1u) << "failed polls stay silent";

  Click(dlg, IDC_STATUS_STOP);
  EXPECT_EQ(Checked(dlg), kNone);
  EXPECT_TRUE(AllDisabled(dlg));
}

// Flags are live only while the printer answers: about a second without a full answer greys the
// six boxes, as before a start; the next full answer brings them back with its flags.
TEST(StatusMonitor, BoxesGreyAfterASecondWithoutAnswerAndComeBackWithTheNextOne) {
  NETNS_OR_SKIP();
  SimProcess sim(SimArgs({"--status", "7F800800"}));
  ASSERT_TRUE(sim.ready()) << sim.failure();
  dk::ScopedRecorder rec;
  CStatusDlg dlg(kLoopback);
  dlg.Create();
  Click(dlg, IDC_STATUS_START);
  ASSERT_TRUE(SpinUntil([&] { return Checked(dlg) == kAllButDrawer; }));

  struct Fault {
    const char* on;
    const char* off;
  } faults[] = {{"reply-bytes 3", "reply-bytes off"}, {"reply-delay 2000", "reply-delay 0"}};
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.on);
    ASSERT_TRUE(SpinUntil([&] { return AllEnabled(dlg); }));
    const auto since = std::chrono::steady_clock::now();
    ASSERT_EQ(ControlRequest(sim.controlPath(), f.on), "ok");
    ASSERT_TRUE(SpinUntil([&] { return AllDisabled(dlg); }));
    const auto greyAfter =
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - since);
    std::cout << f.on << ": grey after " << greyAfter.count() << " ms\n";
    // The last full answer may have come one poll before the fault.
    EXPECT_GE(greyAfter.count(), 850);
    EXPECT_LE(greyAfter.count(), 2500);
    EXPECT_EQ(Checked(dlg), kAllButDrawer);
    EXPECT_TRUE(dlg.IsTimerRunning(1));
    const std::size_t queries = Queries(sim);
    ASSERT_TRUE(SpinUntil([&] { return Queries(sim) >= queries + 2; })) << "polling goes on";

    ASSERT_EQ(ControlRequest(sim.controlPath(), "status 10 00 00 00"), "ok");
    ASSERT_EQ(ControlRequest(sim.controlPath(), f.off), "ok");
    EXPECT_TRUE(
        SpinUntil([&] { return AllEnabled(dlg) && Checked(dlg) == Boxes{1, 0, 0, 0, 0, 0}; },
                  std::chrono::seconds(6)))
        << "showing " << Describe(Checked(dlg));
    ASSERT_EQ(ControlRequest(sim.controlPath(), "status 7F 80 08 00"), "ok");
    ASSERT_TRUE(SpinUntil([&] { return Checked(dlg) == kAllButDrawer; }));
  }

  // The printer hangs up for good: grey again, and still no message.
  ASSERT_EQ(sim.Stop(), 0);
  EXPECT_TRUE(SpinUntil([&] { return AllDisabled(dlg); }));
  EXPECT_TRUE(dlg.IsTimerRunning(1));
  EXPECT_TRUE(rec.records().empty());

  // Stop and start again: a fresh start is live until its first second passes without answer.
  Click(dlg, IDC_STATUS_STOP);
  EXPECT_EQ(Checked(dlg), kNone);
  EXPECT_TRUE(AllDisabled(dlg));
}

TEST(StatusMonitor, ShortAnswersLeaveTheBoxesAsTheyAre) {
  NETNS_OR_SKIP();
  SimProcess sim(SimArgs({"--status", "7F800800", "--reply-bytes", "3"}));
  ASSERT_TRUE(sim.ready()) << sim.failure();
  auto shortAnswers = [&] {
    return sim.Count([](const SimEvent& l) { return l.kind == "tx" && l.Get("hex").size() == 6; });
  };
  dk::ScopedRecorder rec;
  CStatusDlg dlg(kLoopback);
  dlg.Create();
  Click(dlg, IDC_STATUS_START);
  ASSERT_TRUE(SpinUntil([&] { return shortAnswers() >= 4; }));
  Spin(milliseconds(120));
  EXPECT_EQ(Checked(dlg), kNone) << "showing " << Describe(Checked(dlg));

  // Full answers show; short ones after them change no flag, whatever the status is.
  ASSERT_EQ(ControlRequest(sim.controlPath(), "reply-bytes off"), "ok");
  ASSERT_TRUE(SpinUntil([&] { return Checked(dlg) == kAllButDrawer && AllEnabled(dlg); }));
  ASSERT_EQ(ControlRequest(sim.controlPath(), "reply-bytes 3"), "ok");
  ASSERT_EQ(ControlRequest(sim.controlPath(), "status 10 00 00 00"), "ok");
  const std::size_t before = shortAnswers();
  ASSERT_TRUE(SpinUntil([&] { return shortAnswers() >= before + 4; }));
  Spin(milliseconds(120));
  EXPECT_EQ(Checked(dlg), kAllButDrawer) << "showing " << Describe(Checked(dlg));
  EXPECT_TRUE(rec.records().empty());
}

// Records what the boxes show after every poll.
class ObservedStatusDlg : public CStatusDlg {
 public:
  using CStatusDlg::CStatusDlg;
  void OnTimer(unsigned id) override {
    CStatusDlg::OnTimer(id);
    shown.push_back(Checked(*this));
  }
  std::vector<Boxes> shown;
};

TEST(StatusMonitor, LateAnswersThatPileUpAreNeverDecodedFromTheirMiddle) {
  NETNS_OR_SKIP();
  // Answers come 300 ms after their query while polls go every ~100 ms; when the printer then
  // answers at once, each poll finds a fresh answer and a late one waiting together.
  SimProcess sim(SimArgs({"--status", "7F800800", "--reply-delay", "300"}));
  ASSERT_TRUE(sim.ready()) << sim.failure();
  dk::ScopedRecorder rec;
  ObservedStatusDlg dlg(kLoopback);
  dlg.Create();
  Click(dlg, IDC_STATUS_START);
  ASSERT_TRUE(SpinUntil([&] { return Queries(sim) >= 6; }));
  ASSERT_EQ(ControlRequest(sim.controlPath(), "reply-delay 0"), "ok");
  const std::size_t late = Queries(sim);
  ASSERT_TRUE(SpinUntil([&] { return Queries(sim) >= late + 8; }));
  ASSERT_GE(dlg.shown.size(), 12u);
  EXPECT_EQ(dlg.shown.back(), kAllButDrawer);
  bool answered = false;
  for (std::size_t i = 0; i < dlg.shown.size(); ++i) {
    const Boxes& b = dlg.shown[i];
    if (b == kAllButDrawer) answered = true;
    EXPECT_TRUE(b == kAllButDrawer || (!answered && b == kNone))
        << "poll " << i << " showed " << Describe(b);
  }
  EXPECT_TRUE(rec.records().empty());
}

TEST(StatusWindow, EscapeIsEatenWhileExitAndTheCloseBoxEndTheWindow) {
  struct Case {
    const char* name;
    std::function<void(CStatusDlg&)> end;
  };
  const Case cases[] = {
      {"Exit", [](CStatusDlg& d) { Click(d, 2); }},
      {"close box", [](CStatusDlg& d) { d.window()->close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStatusDlg dlg(kLoopback);
    bool stillRunning = false;
    ScopedHook hook([&](dk::CDialog& d) {
      ASSERT_EQ(&d, &dlg);
      QTest::keyClick(d.window(), Qt::Key_Escape);
      dlg.SetFocusTo(IDC_STATUS_STOP);
      QTest::keyClick(d.GetDlgItem(IDC_STATUS_STOP), Qt::Key_Escape);
      stillRunning = d.IsRunning() && d.window()->isVisible();
      // Leave from inside the running loop, as a user would.
      QTimer::singleShot(20, d.window(), [&] { c.end(dlg); });
    });
    EXPECT_EQ(dlg.DoModal(), dk::IDCANCEL);
    EXPECT_TRUE(stillRunning) << "Escape closed the window";
  }
}

TEST(StatusWindow, ModalRunPollsUntilExitAndTheConnectionEndsWithTheWindowObject) {
  NETNS_OR_SKIP();
  SimProcess sim(SimArgs({"--status", "10000000"}));
  ASSERT_TRUE(sim.ready()) << sim.failure();
  dk::ScopedRecorder rec;
  auto dlg = std::make_unique<CStatusDlg>(kLoopback);
  Boxes atExit{};
  ScopedHook hook([&](dk::CDialog& d) {
    Click(d, IDC_STATUS_START);
    QTimer::singleShot(600, d.window(), [&] {
      atExit = Checked(*dlg);
      Click(*dlg, 2);
    });
  });
  EXPECT_EQ(dlg->DoModal(), dk::IDCANCEL);
  EXPECT_EQ(atExit, (Boxes{1, 0, 0, 0, 0, 0}));
  EXPECT_GE(Queries(sim), 3u);
  EXPECT_TRUE(rec.records().empty());

  // The window and its timer are gone; the link lives on with the object.
  const std::size_t queries = Queries(sim);
  Spin(milliseconds(300));
  EXPECT_EQ(Queries(sim), queries);
  EXPECT_EQ(sim.Count([](const SimEvent& l) { return l.kind == "close"; }), 0u);
  dlg.reset();
  EXPECT_TRUE(sim.WaitFor([](const SimEvent& l) { return ClosedByUs(l, "1"); }));
}

}  // namespace
}  // namespace statustest
