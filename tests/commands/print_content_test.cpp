// The content box while HEX is ticked: typed into the real edit, every change is checked, and a
// character that is not allowed is reported and selected.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>

#include "tests/commands/deliver_fixture.h"
#include "tillora/resources/ids.h"
#include "tillora/resources/strings.h"

using namespace tillora;

namespace {

using namespace cmdtest;

QWidget* Content(MainWindow& w) {
  return w.dlg.GetDlgItem(IDC_CONTENT);
}

// The user clicks into the content box before typing (Enter makes a new line only there).
void FocusContent(MainWindow& w) {
  w.dlg.window()->show();
  w.dlg.SetFocusTo(IDC_CONTENT);
}

// An empty content box with HEX ticked, holding the keyboard focus.
void StartEmptyHex(MainWindow& w) {
  w.SetContent("", true);
  FocusContent(w);
}

// Text committed by an input method, as Chinese characters are typed.
void CommitText(MainWindow& w, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(Content(w), &event);
}

std::pair<int, int> Selection(MainWindow& w) {
  int start = -1, end = -1;
  w.dlg.EditGetSel(IDC_CONTENT, &start, &end);
  return {start, end};
}

TEST(ContentCheck, WarningComesWithTheBadCharacterAndSelectsIt) {
  for (std::uint8_t language : {0, 1}) {
    SCOPED_TRACE(language);
    LanguageScope lang(language);
    dk::ScopedRecorder boxes;
    MainWindow w;
    StartEmptyHex(w);
    std::vector<std::string> textWhenShown;
    boxes.recorder().onShow = [&](const dk::MessageRecord&) {
      textWhenShown.push_back(w.dlg.GetDlgItemText(IDC_CONTENT));
    };

    QTest::keyClicks(Content(w), "12 G");

    ExpectOneMessage(
        boxes.records(),
        language
            ? Message{"WARNING", "Please enter a correct hexadecimal digit", dk::Icon::Exclamation}
            : Message{"WARNING", "请输入正确的十六进制数!", dk::Icon::Exclamation});
    EXPECT_EQ(textWhenShown, std::vector<std::string>{"12 G"});  // at the G, not later
    EXPECT_EQ(w.dlg.GetDlgItemText(IDC_CONTENT), "12 G");        // reported, not corrected
    EXPECT_EQ(Selection(w), std::make_pair(3, 4));

    // The next key replaces the selected G; the text is fine again.
    QTest::keyClicks(Content(w), "4");
    EXPECT_EQ(w.dlg.GetDlgItemText(IDC_CONTENT), "12 4");
    EXPECT_EQ(boxes.records().size(), 1u);
  }
}

// Texts that the program puts into the content box are not the user's typing: with HEX ticked they
// raise no warning and select nothing, whatever characters they hold.
TEST(ContentCheck, TextsThatTheProgramPutsInAreNotChecked) {
  for (std::uint8_t language : {0, 1}) {
    SCOPED_TRACE(language);
    LanguageScope lang(language);
    dk::ScopedRecorder boxes;
    MainWindow w;
    StartEmptyHex(w);
    auto noSelection = [&] {
      auto [start, end] = Selection(w);
      return start == end;
    };

    w.dlg.SetDlgItemText(IDC_CONTENT, "12 G");
    EXPECT_TRUE(boxes.records().empty());
    EXPECT_TRUE(noSelection());

    // The language switch puts the welcome text of the other language in.
    QTest::mouseClick(w.dlg.GetDlgItem(IDC_SWITCH_LANGUAGE), Qt::LeftButton);
    EXPECT_EQ(w.dlg.GetDlgItemText(IDC_CONTENT), LoadString(language ? 168 : 169));
    EXPECT_TRUE(noSelection());

    // Choosing the no-barcode entry puts the welcome text in as well.
    auto* combo = static_cast<QComboBox*>(w.dlg.GetDlgItem(IDC_BARCODE_TYPE));
    w.dlg.SetDlgItemText(IDC_CONTENT, "");
    combo->setCurrentIndex(7);
    emit combo->activated(7);
    EXPECT_FALSE(w.dlg.GetDlgItemText(IDC_CONTENT).empty());
    EXPECT_TRUE(noSelection());

    EXPECT_TRUE(boxes.records().empty()) << boxes.records()[0].text;
    EXPECT_EQ(w.dlg.IsDlgButtonChecked(IDC_HEX), 1);
  }
}

TEST(ContentCheck, HexDigitsSpacesAndLineBreaksAreAllowed) {
  dk::ScopedRecorder boxes;
  MainWindow w;
  StartEmptyHex(w);

  QTest::keyClicks(Content(w), "0123456789 abcdef ABCDEF");
  QTest::keyClick(Content(w), Qt::Key_Return);
  QTest::keyClicks(Content(w), "  1b 40");

  EXPECT_TRUE(boxes.records().empty());
  EXPECT_EQ(w.dlg.GetDlgItemText(IDC_CONTENT), "0123456789 abcdef ABCDEF\r\n  1b 40");
}

TEST(ContentCheck, PositionAfterALineBreakCountsTheBreakAsTwo) {
  dk::ScopedRecorder boxes;
  MainWindow w;
  StartEmptyHex(w);

  QTest::keyClicks(Content(w), "1");
  QTest::keyClick(Content(w), Qt::Key_Return);
  QTest::keyClicks(Content(w), "x");

  ASSERT_EQ(boxes.records().size(), 1u);
  EXPECT_EQ(w.dlg.GetDlgItemText(IDC_CONTENT), "1\r\nx");
  EXPECT_EQ(Selection(w), std::make_pair(3, 4));
}

TEST(ContentCheck, ChineseCharacterIsSelectedWhole) {
  dk::ScopedRecorder boxes;
  MainWindow w;
  StartEmptyHex(w);

  QTest::keyClicks(Content(w), "4A ");
  CommitText(w, QString::fromUtf8("中"));

  ASSERT_EQ(boxes.records().size(), 1u);
  // One character of the edit, though the printer would get two bytes for it.
  EXPECT_EQ(Selection(w), std::make_pair(3, 4));
}

TEST(ContentCheck, NothingIsCheckedWhileHexIsNotTicked) {
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.SetContent("");
  FocusContent(w);

  QTest::keyClicks(Content(w), "hello, G!");

  EXPECT_TRUE(boxes.records().empty());
  EXPECT_EQ(w.dlg.GetDlgItemText(IDC_CONTENT), "hello, G!");
}

TEST(ContentCheck, TickingHexAfterTypingChecksNothingAndThePrintParsesTheText) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  ScopedVirtualClock clock;
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Com;
  w.dlg.m_comName = pty.path();
  w.SetContent("");
  FocusContent(w);
  QTest::keyClicks(Content(w), "hello");

  QTest::mouseClick(w.dlg.GetDlgItem(IDC_HEX), Qt::LeftButton);  // the user ticks HEX
  ASSERT_EQ(w.dlg.IsDlgButtonChecked(IDC_HEX), 1);
  EXPECT_TRUE(boxes.records().empty());

  QTest::mouseClick(w.dlg.GetDlgItem(IDC_PRINT), Qt::LeftButton);  // and prints
  EXPECT_EQ(ToHex(pty.Read(5, 200)), "1B40580A");  // one byte, from the last two letters
  EXPECT_TRUE(boxes.records().empty());
}

TEST(ContentCheck, EnterTypedWithHexTickedPrintsAsASeparator) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  ScopedVirtualClock clock;
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Com;
  w.dlg.m_comName = pty.path();
  StartEmptyHex(w);

  QTest::keyClicks(Content(w), "41");
  QTest::keyClick(Content(w), Qt::Key_Return);
  QTest::keyClicks(Content(w), "42");
  w.dlg.OnPrint();

  EXPECT_TRUE(boxes.records().empty());
  EXPECT_EQ(ToHex(pty.Read(6, 200)), "1B4041420A");
}

}  // namespace
