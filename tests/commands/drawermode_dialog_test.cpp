// Drawer and buzzer mode: the mode window run from the main window's menu, acted on while it is
// really open, and the mode command at the virtual printer.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "dialogkit/dialog.h"
#include "dialogkit/ipaddress.h"
#include "dialogkit/layout_check.h"
#include "dialogkit/messagebox.h"
#include "gtest/gtest.h"
#include "platform/clock.h"
#include "tests/commands/deliver_fixture.h"
#include "tests/support/modal_hook.h"
#include "tests/support/netns.h"
#include "tests/support/sim_process.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"
#include "tillora/resources/templates.h"
#include "tillora/shell/DrawerSetDlg.h"
#include "tillora/shell/PosApp.h"
#include "tillora/window/PosDlg.h"

using namespace tillora;

namespace {

using testmodal::ScopedHook;

// Sends a real mouse click, so a disabled button does not react, just as for a user. The cast is
// unchecked: id must name a button of the dialog.
void Click(dk::CDialog& d, int id) {
  QTest::mouseClick(static_cast<QAbstractButton*>(d.GetDlgItem(id)), Qt::LeftButton);
}

class DrawerMode : public cmdtest::WindowAtSimTest {
 protected:
  // Picks the menu entry; act runs inside the mode window once it is open, and must end it.
  void RunMenu(const std::function<void(dk::CDialog&)>& act) {
    int opened = 0;
    // The hook has to be in place before the menu command, because that call returns only when the
    // mode window has ended. If act left the window open, the test would hang here. The count then
    // shows that the window opened exactly once.
    ScopedHook hook([&](dk::CDialog& d) {
      ++opened;
      act(d);
    });
    dlg_.TriggerMenuCommand(ID_DRAWER_FUNCTION_SET);
    EXPECT_EQ(opened, 1);
  }
};

// Four runs make four connections, numbered in order: OK with no choice made, then the three
// radios. The last byte of the command carries the mode, 01 to 03, so connections 1 and 4 must
// match.
TEST_F(DrawerMode, OkAtOnceSendsDefaultAndEachRadioSendsItsMode) {
  RunMenu([](dk::CDialog& d) { Click(d, dk::IDOK); });
  const struct {
    int radio;
    const char* hex;
  } cases[] = {{IDC_DRAWER_RING_PAPERLESS, "1B1F5502"},
               {IDC_DRAWER_RING_PRINT_PAPERLESS, "1B1F5503"},
               {IDC_DRAWER_DEFAULT, "1B1F5501"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radio);
    RunMenu([&](dk::CDialog& d) {
      Click(d, c.radio);
      // Checked before OK, so a click that missed the radio is told apart from a wrong command.
      EXPECT_EQ(d.IsDlgButtonChecked(c.radio), 1);
      Click(d, dk::IDOK);
    });
  }
  EXPECT_EQ(Conn(1), "1B1F5501");
  EXPECT_EQ(Conn(2), "1B1F5502");
  EXPECT_EQ(Conn(3), "1B1F5503");
  EXPECT_EQ(Conn(4), "1B1F5501");
  EXPECT_TRUE(recorder_.records().empty());
  EXPECT_TRUE(clock_.sleeps().empty());
}

// Both runs pick a mode other than the default first, so a choice sent in spite of the cancel
// would arrive as 03 or 02 and not pass for the 01 of the last run.
TEST_F(DrawerMode, EscapeOrTheCloseBoxSendsNothing) {
  RunMenu([](dk::CDialog& d) {
    Click(d, IDC_DRAWER_RING_PRINT_PAPERLESS);
    // The key goes where a user's would, to the widget with the focus; if none has it, the window
    // takes it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d.window(),
                    Qt::Key_Escape);
  });
  RunMenu([](dk::CDialog& d) {
    Click(d, IDC_DRAWER_RING_PAPERLESS);
    d.window()->close();
  });
  EXPECT_TRUE(recorder_.records().empty());
  // The next confirmed mode is the printer's first connection: the two cancelled ones opened none.
  RunMenu([](dk::CDialog& d) { Click(d, dk::IDOK); });
  EXPECT_EQ(Conn(1), "1B1F5501");
  EXPECT_EQ(sim_->Connections("9100").size(), 1u);
}

// The blank address serves as a detector: an attempt to deliver shows a box. The second run, ended
// with OK, proves that the detector works, and as the recorder keeps its records for the whole
// test, a count of 1 also covers the first run.
TEST_F(DrawerMode, CancelOpensNoLinkEvenWithoutAPrinterAddress) {
  dlg_.IpCtrl(IDC_PRINTER_IP).ClearAddress();
  RunMenu([](dk::CDialog& d) { d.window()->close(); });
  EXPECT_TRUE(recorder_.records().empty());  // a delivery would have warned of the blank address
  RunMenu([](dk::CDialog& d) { Click(d, dk::IDOK); });
  ASSERT_EQ(recorder_.records().size(), 1u);
  EXPECT_EQ(recorder_.records()[0].title, "WARNING");
}

// The chosen mode is not remembered: after 03 was sent, OK alone in a new window sends 01.
TEST_F(DrawerMode, ReopeningShowsDefaultAgain) {
  RunMenu([](dk::CDialog& d) {
    Click(d, IDC_DRAWER_RING_PRINT_PAPERLESS);
    Click(d, dk::IDOK);
  });
  RunMenu([](dk::CDialog& d) {
    EXPECT_EQ(d.IsDlgButtonChecked(IDC_DRAWER_DEFAULT), 1);
    EXPECT_EQ(d.IsDlgButtonChecked(IDC_DRAWER_RING_PAPERLESS), 0);
    EXPECT_EQ(d.IsDlgButtonChecked(IDC_DRAWER_RING_PRINT_PAPERLESS), 0);
    Click(d, dk::IDOK);
  });
  EXPECT_EQ(Conn(1), "1B1F5503");
  EXPECT_EQ(Conn(2), "1B1F5501");
}

// A repeat count of 0 is out of range in the main window and brings up one message, but the mode
// command does not depend on it and still goes out.
TEST_F(DrawerMode, RangeReportOfTheMainWindowDoesNotStopTheMode) {
  dlg_.SetDlgItemText(IDC_REPEAT, "0");
  RunMenu([](dk::CDialog& d) {
    Click(d, IDC_DRAWER_RING_PAPERLESS);
    Click(d, dk::IDOK);
  });
  ASSERT_EQ(recorder_.records().size(), 1u);
  EXPECT_EQ(recorder_.records()[0].text, "“请填入一个在1和65565之间的整数。”");
  EXPECT_EQ(Conn(1), "1B1F5502");
}

struct LanguageCase {
  int language;
  // Pairs of control id and the text that control must show.
  std::vector<std::pair<int, std::string>> texts;
};

// The main window was created in Chinese and stays open throughout, so the English texts can only
// come from the language in force when the mode window opens. The title is the same in both
// languages.
TEST_F(DrawerMode, TextsFollowTheLanguageAtOpening) {
  const LanguageCase cases[] = {
      {0,
       {{IDC_DRAWER_MODE_LABEL, "选择功能:"},
        {IDC_DRAWER_DEFAULT, "黙认模式"},
        {IDC_DRAWER_RING_PAPERLESS, "缺纸鸣叫"},
        {IDC_DRAWER_RING_PRINT_PAPERLESS, "打印与缺纸鸣叫"},
        {dk::IDOK, "确定"}}},
      {1,
       {{IDC_DRAWER_MODE_LABEL, "SelectFunction:"},
        {IDC_DRAWER_DEFAULT, "Default"},
        {IDC_DRAWER_RING_PAPERLESS, "Ringing when paperless"},
        {IDC_DRAWER_RING_PRINT_PAPERLESS, "PrintAndPaperlessRing"},
        {dk::IDOK, "OK"}}},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.language);
    SetCurrentLanguage(c.language ? Language::English : Language::SimplifiedChinese);
    RunMenu([&](dk::CDialog& d) {
      EXPECT_EQ(d.window()->windowTitle().toStdString(), "ParameterSet");
      for (const auto& [id, text] : c.texts) EXPECT_EQ(d.GetDlgItemText(id), text) << id;
      d.window()->close();
    });
  }
}

// Creates the window directly, without running it or the fixture, so it needs no printer or
// network. The language is shared by the whole process, so the test has to put Chinese back itself
// at the end.
TEST(DrawerSetWindow, LayoutFitsInBothLanguages) {
  for (std::uint8_t language : {0, 1}) {
    SetCurrentLanguage(language ? Language::English : Language::SimplifiedChinese);
    CDrawerSetDlg d;
    d.Create();
    for (const dk::LayoutProblem& p : dk::CheckLayout(d))
      ADD_FAILURE() << "language " << int(language) << ": control " << p.id << " \"" << p.text
                    << "\" " << p.what;
    // The default radio is 0 in m_mode, while its command ends in 01: the field is not the byte
    // that is sent.
    EXPECT_EQ(d.m_mode, 0);
    EXPECT_EQ(d.IsDlgButtonChecked(IDC_DRAWER_DEFAULT), 1);
  }
  SetCurrentLanguage(Language::SimplifiedChinese);
}

}  // namespace
