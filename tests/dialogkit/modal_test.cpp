// Modal run and end, the hook, the application object and the message presenter.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include "dialogkit/app.h"
#include "dialogkit/messagebox.h"
#include "fixtures.h"
#include "gtest/gtest.h"
#include "tests/support/modal_hook.h"

using namespace dk;
using dktest::MakeTemplate;
using dktest::ProbeDialog;

namespace {

// Clicking button 1 ends a run with IDOK and button 2 with IDCANCEL, provided the probe's baseOk
// or baseCancel lets the base handler run.
DialogTemplate OkCancel() {
  return MakeTemplate({{1, ControlKind::DefPushButton, "OK", 10, 10, 50, 14, kTabStop},
                       {2, ControlKind::PushButton, "Cancel", 70, 10, 50, 14, kTabStop}});
}

using testmodal::ScopedHook;

TEST(ModalRun, HookActsInTheRunningDialogAndEndDialogReturnsItsResult) {
  ProbeDialog dlg(OkCancel());
  bool sawWindow = false;
  ScopedHook hook([&](CDialog& d) {
    // Noted inside the hook, because the window no longer exists once DoModal has returned.
    sawWindow = d.window() && d.window()->isVisible() && d.IsRunning();
    // End from the loop, as a user's click would.
    QTimer::singleShot(0, [&d] { d.EndDialog(7); });
  });
  EXPECT_EQ(dlg.DoModal(), 7);
  EXPECT_TRUE(sawWindow);
  EXPECT_EQ(dlg.inits, 1);
  EXPECT_EQ(dlg.window(), nullptr) << "the window is destroyed when the run ends";
  EXPECT_FALSE(dlg.IsRunning());
}

TEST(ModalRun, EndDialogInsideOnInitDialogOrTheHookReturnsAtOnce) {
  ProbeDialog early(OkCancel());
  // ProbeDialog calls onInit from OnInitDialog, so the end comes before the hook's turn, and
  // DoModal must still hand back the 3.
  early.onInit = [](ProbeDialog& d) { d.EndDialog(3); };
  int hookCalls = 0;
  ScopedHook hook([&](CDialog&) { ++hookCalls; });
  EXPECT_EQ(early.DoModal(), 3);
  EXPECT_EQ(hookCalls, 0) << "a dialog that ended in its initialisation runs no hook";

  ProbeDialog fromHook(OkCancel());
  // Ends the dialog directly in the hook, without a timer, so the result has to be kept even
  // though it is set before any queued event runs.
  ScopedHook hook2([&](CDialog& d) { d.EndDialog(IDCANCEL); });
  EXPECT_EQ(fromHook.DoModal(), IDCANCEL);
}

// The order is: the outer hook queues a timer, the timer runs the inner dialog to its end, and
// only then is the outer OK clicked. baseOk and baseCancel let those clicks reach CDialog, without
// which neither run would end.
TEST(ModalRun, OkButtonEndsWithIdokAfterExchangeAndNestedDialogIsModalOverItsParent) {
  ProbeDialog outer(OkCancel());
  outer.baseOk = true;
  int innerResult = 0;
  QWidget* innerParent = nullptr;
  QWidget* outerWindow = nullptr;
  Qt::WindowModality modality = Qt::NonModal;
  ScopedHook hook([&](CDialog& d) {
    // Acts for the outer dialog only, so that a call for the inner one could not open a further
    // dialog.
    if (&d == &outer) {
      QTimer::singleShot(0, [&] {
        // Kept for the comparison after the run, when outer.window() is null. By then the pointer
        // is only compared, not followed.
        outerWindow = outer.window();
        ProbeDialog inner(OkCancel(), &outer);
        inner.baseCancel = true;
        ScopedHook innerHook([&](CDialog& i) {
          innerParent = i.window()->parentWidget();
          modality = i.window()->windowModality();
          // Queued before the inner run starts waiting; its loop delivers the click on Cancel.
          QTimer::singleShot(0, [&i] { QTest::mouseClick(i.GetDlgItem(2), Qt::LeftButton); });
        });
        // Blocks until the queued click has ended the inner dialog, so the outer one is clicked
        // while no other dialog is open over it.
        innerResult = inner.DoModal();
        QTest::mouseClick(outer.GetDlgItem(1), Qt::LeftButton);
      });
    }
  });
  EXPECT_EQ(outer.DoModal(), IDOK);
  EXPECT_EQ(innerResult, IDCANCEL);
  ASSERT_NE(outerWindow, nullptr);
  EXPECT_EQ(innerParent, outerWindow);
  EXPECT_EQ(modality, Qt::WindowModal);
}

TEST(MessageBoxes, RecorderKeepsEveryBoxWithOwnerCaption) {
  ScopedRecorder rec;
  ProbeDialog dlg(OkCancel());
  dlg.Create();
  std::string seenWhileOpen;
  // Each box overwrites the text, so the last one, "free", remains at the end.
  rec.recorder().onShow = [&](const MessageRecord& m) { seenWhileOpen = m.text; };
  EXPECT_EQ(dlg.MessageBox("连接失败!\nline 2", "Error", Icon::Stop), 1);
  // Without an owner the recorded caption is empty, whereas the dialog's own box carries "Test",
  // the title MakeTemplate gives.
  ShowMessage(nullptr, "free", "PROMPT", Icon::Information);
  ASSERT_EQ(rec.records().size(), 2u);
  EXPECT_EQ(rec.records()[0].text, "连接失败!\nline 2");
  EXPECT_EQ(rec.records()[0].title, "Error");
  EXPECT_EQ(rec.records()[0].icon, Icon::Stop);
  EXPECT_EQ(rec.records()[0].ownerCaption, "Test");
  EXPECT_EQ(rec.records()[1].ownerCaption, "");
  EXPECT_EQ(seenWhileOpen, "free");
}

TEST(MessageBoxes, DefaultPresenterShowsARealModalBoxWithOneOkButton) {
  ProbeDialog dlg(OkCancel());
  dlg.Create();
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  QWidget* parent = nullptr;
  // Must be queued before MessageBox is called, since that call blocks until the box is closed;
  // the timer fires in the box's own event loop.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = static_cast<int>(box->buttons().size());
    parent = box->parentWidget();
    // Comes last: the click ends the box, so everything to be checked has been copied out before
    // it.
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(dlg.MessageBox("a < b\nsecond", "WARNING", Icon::Exclamation), IDOK);
  EXPECT_EQ(title, QString("WARNING"));
  EXPECT_EQ(text, QString("a < b\nsecond"));
  EXPECT_EQ(icon, QMessageBox::Warning);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(parent, dlg.window());
}

// InitInstance returns false, so the run finishes without waiting for events, and Run gives 0.
class TestApp : public CWinApp {
 public:
  bool InitInstance() override {
    ran = true;
    sawMe = GetApp() == this;
    return false;
  }
  bool ran = false, sawMe = false;
};

TEST(Application, RunUsesTheExistingQtApplicationAndRunsInitInstance) {
  // GetApp is null before the inner scope and again after it: the application is registered only
  // as long as the TestApp object lives.
  EXPECT_EQ(CWinApp::GetApp(), nullptr);
  {
    TestApp app;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(app.Run(1, argv), 0);
    EXPECT_TRUE(app.ran);
    EXPECT_TRUE(app.sawMe);
    EXPECT_NE(QCoreApplication::instance(), nullptr) << "the test's QApplication is not taken away";
  }
  EXPECT_EQ(CWinApp::GetApp(), nullptr);
}

}  // namespace
