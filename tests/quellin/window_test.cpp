// The window as it starts, its title, its About entry and box, its accessible names, its layout
// and the Exit button.
#include <QAccessible>
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "dialogkit/layout_check.h"
#include "quellin/resources/strings.h"
#include "quellin/shell/AboutDlg.h"
#include "tests/quellin/quellin_fixture.h"
#include "tests/support/modal_hook.h"
#include "tests/support/pty_pair.h"

using namespace quellin;

namespace {

using qtest::QuellinWindow;

using testmodal::ScopedHook;

// Reads the entries in list order, so comparing the result checks their order and number as well
// as their texts.
std::vector<std::string> ComboEntries(const dk::CDialog& dlg, int id) {
  std::vector<std::string> out;
  for (int i = 0; i < dlg.ComboGetCount(id); ++i) out.push_back(dlg.ComboGetLBText(id, i));
  return out;
}

TEST_F(QuellinWindow, StartsDisconnectedOnCom1At115200WithEmptyTexts) {
  EXPECT_EQ(dlg.window()->windowTitle().toStdString(), "Quellin");
  EXPECT_EQ(ComboEntries(dlg, IDC_PORT),
            (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4", "USB"}));
  // Index and text are checked separately because the field is editable: the text could read COM1
  // with another entry selected.
  EXPECT_EQ(dlg.ComboGetCurSel(IDC_PORT), 0);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_PORT), "COM1");
  EXPECT_EQ(ComboEntries(dlg, IDC_BAUD),
            (std::vector<std::string>{"4800", "9600", "19200", "38400", "115200"}));
  EXPECT_EQ(dlg.ComboGetCurSel(IDC_BAUD), 4);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_BAUD), "115200");
  EXPECT_EQ(dlg.GetDlgItemText(IDC_NAME), "");
  EXPECT_EQ(dlg.GetDlgItemText(IDC_PASSWORD), "");
  // The members and the lookup by id must lead to the same widgets, or code using one would miss
  // changes made through the other.
  EXPECT_EQ(dlg.m_portCombo, dlg.GetDlgItem(IDC_PORT));
  EXPECT_EQ(dlg.m_baudCombo, dlg.GetDlgItem(IDC_BAUD));
  ExpectState(LinkView::Disconnected);
  EXPECT_FALSE(dlg.window()->windowIcon().isNull());
  EXPECT_TRUE(recorder.records().empty());
}

TEST_F(QuellinWindow, TitleIsTheProgramNameLargeExtraBoldAndPureBlue) {
  QWidget* title = dlg.GetDlgItem(IDC_TITLE);
  EXPECT_EQ(dlg.GetDlgItemText(IDC_TITLE), "Quellin");
  EXPECT_EQ(title->font().pixelSize(), 25);
  EXPECT_EQ(title->font().weight(), QFont::ExtraBold);
  EXPECT_EQ(title->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 255));
  auto* label = qobject_cast<QLabel*>(title);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
  // The font is checked in two places, on the widget and in g_titleFont. This one is optional, so
  // it must hold a value before it is read.
  ASSERT_TRUE(g_titleFont.has_value());
  EXPECT_EQ(g_titleFont->height, 25);
  EXPECT_EQ(g_titleFont->weight, 800);
  // The explanation tells the limits that the program itself does not enforce.
  bool explained = false;
  // Searches by text instead of by id. All three phrases must stand in the same label; spread over
  // several they do not count.
  for (QLabel* l : dlg.window()->findChildren<QLabel*>()) {
    const std::string t = l->text().toStdString();
    if (t.find("20 bytes") != std::string::npos && t.find("10 bytes") != std::string::npos &&
        t.find("disconnected") != std::string::npos)
      explained = true;
  }
  EXPECT_TRUE(explained);
}

TEST_F(QuellinWindow, FieldsAreNamedAfterTheirLabels) {
  const struct {
    int control;
    const char* name;
  } cases[] = {{IDC_NAME, "Bluetooth name set"},
               {IDC_PASSWORD, "Pairing password set"},
               {IDC_PORT, "Port"},
               {IDC_BAUD, "Baud rate"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* w = dlg.GetDlgItem(c.control);
    EXPECT_EQ(w->accessibleName().toStdString(), c.name);
    // Assistive tools find the label through the "labelled by" relation (on Linux a combo's
    // accessible name is its text, so the relation is what names it there).
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    // Fatal, since the lines below use the pointer; a control without an interface ends the test
    // at its row.
    ASSERT_NE(iface, nullptr);
    std::vector<std::string> labels;
    for (const auto& [other, relation] : iface->relations(QAccessible::Label))
      labels.push_back(other->text(QAccessible::Name).toStdString());
    // Comparing the whole list also fails on a second label, or on none.
    EXPECT_EQ(labels, std::vector<std::string>{c.name});
    if (c.control == IDC_NAME || c.control == IDC_PASSWORD) {
      EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), c.name);
    }
  }
}

TEST_F(QuellinWindow, AboutEntryOpensTheChineseAboutBoxWhateverTheLowFourBits) {
  int opened = 0;
  std::string caption, ok;
  std::vector<std::string> statics;
  bool iconShown = false;
  // Runs for each opening of the box and copies out what is needed, because the box is gone by the
  // time the checks after the call run.
  ScopedHook hook([&](dk::CDialog& d) {
    ++opened;
    caption = d.window()->windowTitle().toStdString();
    ok = d.GetDlgItemText(dk::IDOK);
    // Emptied first, so that a second opening does not add its texts to those of the first.
    statics.clear();
    for (QLabel* l : d.window()->findChildren<QLabel*>()) {
      // Labels without text, such as one that holds just a picture, are left out of the count of 2
      // checked below.
      if (!l->text().isEmpty()) statics.push_back(l->text().toStdString());
      if (!l->pixmap().isNull()) iconShown = true;
    }
    EXPECT_TRUE(dk::CheckLayout(d).empty());
    // Posted instead of clicked at once, so that it arrives when the box's own event loop is
    // running. Without it the box would wait for a user and the call that opened it would not
    // return.
    QTimer::singleShot(0, [&d] { QTest::mouseClick(d.GetDlgItem(dk::IDOK), Qt::LeftButton); });
  });
  EXPECT_EQ(LoadString(101), "关于 Quellin(&A)...");
  dlg.TriggerAboutEntry();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(caption, "关于 Quellin");
  EXPECT_EQ(ok, "确定");
  EXPECT_NE(std::find(statics.begin(), statics.end(), "Quellin 1.0 版"), statics.end());
  EXPECT_EQ(statics.size(), 2u) << "the version and the maker's notice";
  EXPECT_TRUE(iconShown);

  // Setting all of the low four bits must still open the box. Adding 16 further down changes a bit
  // above them, which makes it a different command that must leave the count at 2.
  dlg.OnSysCommand(dk::SC_ABOUT | 0x0F);
  EXPECT_EQ(opened, 2);
  dlg.OnSysCommand(0xF060);  // any other system command: no About box
  dlg.OnSysCommand(dk::SC_ABOUT + 16);
  EXPECT_EQ(opened, 2);
}

TEST_F(QuellinWindow, LayoutHasNoClippedTextOrControlOutsideInEitherButtonText) {
  for (const auto& p : dk::CheckLayout(dlg))
    ADD_FAILURE() << "control " << p.id << " \"" << p.text << "\": " << p.what;
  // Sets just the text, without connecting, as the fit of the longer wording is all that is
  // examined.
  dlg.SetDlgItemText(IDC_CONNECTION, " Disconnect ");
  for (const auto& p : dk::CheckLayout(dlg))
    ADD_FAILURE() << "control " << p.id << " \"" << p.text << "\": " << p.what;

  // Created but not run, so its controls can be measured without a modal loop to end.
  CAboutDlg about(&dlg);
  about.Create();
  for (const auto& p : dk::CheckLayout(about))
    ADD_FAILURE() << "About: control " << p.id << " \"" << p.text << "\": " << p.what;
}

// Stands outside the fixture, whose SetUp has already created a window, while here DoModal has to
// run it from the start. The link reset and the recorder are therefore set up by hand.
TEST(QuellinExit, ClosesAnOpenLinkAndEndsTheWindowCancelled) {
  qtest::ResetLink();
  dk::ScopedRecorder recorder;
  testpty::PtyPair pty = testpty::OpenPty();
  ASSERT_TRUE(pty.master.valid());
  CMyDlg dlg;
  bool connectedBeforeExit = false;
  ScopedHook hook([&](dk::CDialog& d) {
    // The steps are queued to run inside the modal loop, and they run in one go: connect, note the
    // state, exit.
    QTimer::singleShot(0, [&] {
      auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(IDC_PORT));
      combo->setEditText(QString::fromStdString(pty.slavePath));
      QTest::mouseClick(d.GetDlgItem(IDC_CONNECTION), Qt::LeftButton);
      // Noted before the Exit click, because afterwards the link is closed and nothing would show
      // that there had been one to close.
      connectedBeforeExit = g_bConnected && g_hLink.IsOpen();
      QTest::mouseClick(d.GetDlgItem(IDC_EXIT), Qt::LeftButton);
    });
  });
  // Blocks until the queued Exit click ends the window, so the checks below see the state after
  // closing.
  EXPECT_EQ(dlg.DoModal(), dk::IDCANCEL);
  EXPECT_TRUE(connectedBeforeExit);
  EXPECT_TRUE(g_hLink.IsZero());
  EXPECT_FALSE(g_bConnected);
  EXPECT_TRUE(recorder.records().empty());
  // The port is free again for anyone who asks for it alone.
  std::string error;
  // Passes a string for the error so that a failure reports why the open was refused.
  EXPECT_TRUE(platform::OpenCharDevice(pty.slavePath, {}, &error).valid()) << error;
}

// The counterpart without a link: Exit gives the same result code, leaves the link at zero and
// shows no message.
TEST(QuellinExit, WhileDisconnectedEndsWithoutTouchingAnything) {
  qtest::ResetLink();
  dk::ScopedRecorder recorder;
  CMyDlg dlg;
  ScopedHook hook([&](dk::CDialog& d) {
    QTimer::singleShot(0, [&d] { QTest::mouseClick(d.GetDlgItem(IDC_EXIT), Qt::LeftButton); });
  });
  EXPECT_EQ(dlg.DoModal(), dk::IDCANCEL);
  EXPECT_TRUE(g_hLink.IsZero());
  EXPECT_FALSE(g_bConnected);
  EXPECT_TRUE(recorder.records().empty());
}

}  // namespace
