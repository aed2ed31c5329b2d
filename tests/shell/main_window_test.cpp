// The main window at start, its model list, keys, close box, About box and data exchange.
#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPixmap>

#include "dialogkit/ipaddress.h"
#include "shell_fixture.h"
#include "tillora/resources/ids.h"
#include "tillora/resources/strings.h"

using namespace tillora;

using namespace shelltest;

namespace {

const char kWelcomeChinese[] = "欢迎使用专业POS票据打印机公司生产的针打，热敏系列打印机!";

TEST_F(MainWindowTest, StartsWithTheDefaultsChineseTextsAndMenu) {
  EXPECT_EQ(dlg->window()->windowTitle().toStdString(), "POS");
  // The window's font draws Chinese: its labels are not boxes.
  const QFontMetrics metrics(dlg->GetDlgItem(IDC_MODEL_LABEL)->font());
  for (char32_t c : {U'选', U'择', U'欢', U'繁'})
    EXPECT_TRUE(metrics.inFontUcs4(c)) << static_cast<unsigned>(c);
  // Port radios: Enet alone checked; the network-only buttons usable.
  EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_PORT_ENET), 1);
  for (int id : {IDC_PORT_COM, IDC_PORT_LPT, IDC_PORT_USB})
    EXPECT_EQ(dlg->IsDlgButtonChecked(id), 0) << id;
  for (int id : {IDC_CONNECT_TEST, IDC_SET_IP, IDC_SET_ID})
    EXPECT_TRUE(dlg->IsDlgItemEnabled(id)) << id;
  EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_CUTTER)) << "Cutter starts disabled";
  EXPECT_TRUE(dlg->IsDlgItemEnabled(IDC_PRINT));
  // Hidden, but still present with a text, which the list of texts below reads as dk::IDCANCEL.
  EXPECT_FALSE(dlg->IsDlgItemVisible(2)) << "the Exit button is never shown";

  EXPECT_EQ(dlg->GetDlgItemText(IDC_MODEL), "VUV58 Adireru");
  EXPECT_EQ(dlg->ComboGetCurSel(IDC_MODEL), 0);
  std::vector<std::string> models;
  for (int i = 0; i < dlg->ComboGetCount(IDC_MODEL); ++i)
    models.push_back(dlg->ComboGetLBText(IDC_MODEL, i));
  EXPECT_EQ(models, (std::vector<std::string>{"VUV58 Adireru", "RAD76 Ozuzir", "RIR80 Evudeva"}));

  EXPECT_EQ(dlg->GetDlgItemText(IDC_BARCODE_TYPE), "无");
  EXPECT_EQ(dlg->ComboGetCurSel(IDC_BARCODE_TYPE), 7);
  EXPECT_EQ(BarcodeEntries(),
            (std::vector<std::string>{"UPC_A", "JAN13(EAN13)", "JAN8(EAN8)", "CODE39", "ITF",
                                      "CODABAR", "CODE128", "无"}));

  EXPECT_EQ(dlg->GetDlgItemText(IDC_REPEAT), "1");
  EXPECT_EQ(dlg->GetDlgItemText(IDC_HEIGHT), "162");
  EXPECT_EQ(dlg->GetDlgItemText(IDC_CONTENT), kWelcomeChinese);
  EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_HEX), 0);
  // Blank is a state of its own for an address field: nothing has been entered, which is not the
  // same as 0.0.0.0.
  for (int id : {IDC_PRINTER_IP, IDC_NEW_IP, IDC_NEW_ID})
    EXPECT_TRUE(dlg->IpCtrl(id).IsBlank()) << id;

  EXPECT_EQ(dlg->CurrentMenuId(), IDR_MENU_CHINESE);
  EXPECT_EQ(dlg->MenuTexts(),
            (std::vector<std::string>{"设置", "钱箱功能设置", "波特率设置", "帮助", "关于"}));

  // The ids and the texts are matched by position, so a change to one list needs the same change
  // in the other.
  EXPECT_EQ(Texts({IDC_MODEL_LABEL,
                   IDC_PORT_LABEL,
                   IDC_COMPUTER_IP_LABEL,
                   IDC_REFRESH,
                   IDC_NEW_IP_LABEL,
                   IDC_SET_IP,
                   IDC_NEW_ID_LABEL,
                   IDC_SET_ID,
                   IDC_PRINTER_IP_LABEL,
                   IDC_CONNECT_TEST,
                   IDC_BARCODE_TYPE_LABEL,
                   IDC_HEIGHT_LABEL,
                   IDC_PRINT_BARCODE,
                   IDC_PRINT,
                   IDC_OPEN_DRAWER,
                   IDC_CUTTER,
                   IDC_STATE,
                   dk::IDCANCEL,
                   IDC_CONTENT_LABEL,
                   IDC_HEX,
                   IDC_REPEAT_LABEL,
                   IDC_PORT_ENET,
                   IDC_PORT_COM,
                   IDC_PORT_LPT,
                   IDC_PORT_USB,
                   IDC_SWITCH_LANGUAGE,
                   IDC_TRADITIONAL_TEST}),
            (std::vector<std::string>{"选择类型:",
                                      "选择端口:",
                                      "电脑IP为:",
                                      "刷新",
                                      "重设打印机IP为:",
                                      "设置IP",
                                      "以太网新ID后四位:",
                                      "设置ID",
                                      "当前打印机IP为:",
                                      "连接测试",
                                      "选择条码类型:",
                                      "码高",
                                      "打印条码",
                                      "打印",
                                      "开钱箱",
                                      "切纸",
                                      "状态",
                                      "退出",
                                      "打印内容:",
                                      "十六进制",
                                      "重复次数:",
                                      "网口",
                                      "串口",
                                      "并口",
                                      "USB",
                                      "English",
                                      "繁体测试"}));

  // The members must agree with the controls from the start, before any exchange has run: the
  // edits show 1 and 162, and m_portRadio 0 goes with the checked Enet radio.
  EXPECT_EQ(dlg->m_repeatCount, 1);
  EXPECT_EQ(dlg->m_barHeight, 162);
  EXPECT_EQ(dlg->m_comName, "COM1");
  EXPECT_EQ(dlg->m_lptName, "LPT1");
  EXPECT_EQ(dlg->m_baudRate, 9600u);
  EXPECT_EQ(dlg->m_portKind, PortKind::Enet);
  EXPECT_EQ(dlg->m_portRadio, 0);
  EXPECT_EQ(dlg->m_model, "VUV58 Adireru");
  EXPECT_EQ(dlg->m_content, kWelcomeChinese);
  EXPECT_FALSE(dlg->m_usbLink.IsOpen());
  EXPECT_EQ(dlg->GetFocusId(), 0) << "the initialisation places no focus";
  EXPECT_TRUE(recorder.records().empty());
}

TEST_F(MainWindowTest, CutterFollowsTheSelectedModelAndTheModelIsTakenWhenTheListLosesFocus) {
  ASSERT_TRUE(ShowActive(*dlg));
  auto* combo = dlg->GetDlgItem(IDC_MODEL);
  // The order makes every round a real change. The window starts on entry 0 with Cutter disabled;
  // entry 1 enables it, entry 0 disables it again and entry 2 enables it. The model also differs
  // from the one before in each round.
  const struct {
    int index;
    bool cutter;
    const char* model;
  } picks[] = {{1, true, "RAD76 Ozuzir"}, {0, false, "VUV58 Adireru"}, {2, true, "RIR80 Evudeva"}};
  for (const auto& p : picks) {
    SCOPED_TRACE(p.model);
    dlg->SetFocusTo(IDC_MODEL);
    // Keyboard selection in the list: up to the first entry, then down to the wanted one.
    for (int i = 0; i < 3; ++i) QTest::keyClick(combo, Qt::Key_Up);
    for (int i = 0; i < p.index; ++i) QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(dlg->ComboGetCurSel(IDC_MODEL), p.index);
    EXPECT_EQ(dlg->IsDlgItemEnabled(IDC_CUTTER), p.cutter);
    dlg->GotoDlgCtrl(IDC_REPEAT);  // focus leaves the list: now the model is taken
    EXPECT_EQ(dlg->m_model, p.model);
  }

  // Selecting alone does not change the model; losing focus with no selection keeps it.
  dlg->SetFocusTo(IDC_MODEL);
  // One step up from entry 2 shows entry 1 in the list, while the member still holds the model
  // taken when the focus last left.
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(dlg->GetDlgItemText(IDC_MODEL), "RAD76 Ozuzir");
  EXPECT_EQ(dlg->m_model, "RIR80 Evudeva");
  // The list still has the focus here, so the next move makes it lose the focus with nothing
  // selected. The handler must then keep the old model and not store an empty one.
  dlg->ComboSetCurSel(IDC_MODEL, -1);
  dlg->GotoDlgCtrl(IDC_REPEAT);
  EXPECT_EQ(dlg->m_model, "RIR80 Evudeva");
}

TEST_F(MainWindowTest, EnterAndEscapeDoNothingAndTheCloseBoxEndsWithResult2) {
  // The fixture's window goes first, so that the modal one is the only main window open.
  dlg.reset();
  CPosDlg modal;
  bool aliveAfterEscape = false, aliveAfterEnter = false, aliveAfterEscapeOnButton = false;
  std::string contentAfterEnter;
  ScopedHook hook(ActLater([&](dk::CDialog& d) {
    // Keys reach only an active window. If activation fails, the dialog ends with -5, so DoModal
    // returns and the comparison with dk::IDCANCEL fails instead of the test waiting forever.
    if (!ShowActive(d)) return d.EndDialog(-5);
    d.GotoDlgCtrl(IDC_REPEAT);
    PressKey(d, Qt::Key_Escape);
    // The state is noted while the dialog runs and judged after DoModal has returned. A window
    // that had closed here would show as false.
    aliveAfterEscape = d.IsRunning() && d.window()->isVisible();
    PressKey(d, Qt::Key_Return);
    PressKey(d, Qt::Key_Enter);
    aliveAfterEnter = d.IsRunning() && d.window()->isVisible();
    // Keys go first to the focused control, so Escape is tried from a button as well as from the
    // edit above.
    d.SetFocusTo(IDC_SWITCH_LANGUAGE);
    PressKey(d, Qt::Key_Escape);
    aliveAfterEscapeOnButton = d.IsRunning();
    d.window()->close();  // the caption's close box
  }));
  EXPECT_EQ(modal.DoModal(), dk::IDCANCEL);
  EXPECT_TRUE(aliveAfterEscape);
  EXPECT_TRUE(aliveAfterEnter);
  EXPECT_TRUE(aliveAfterEscapeOnButton);
  EXPECT_EQ(modal.m_repeatCount, 1) << "Enter took nothing into the members";
}

TEST_F(MainWindowTest, AltF4EndsTheWindowLikeTheCloseBox) {
  dlg.reset();
  CPosDlg modal;
  ScopedHook hook(ActLater([](dk::CDialog& d) {
    // As in the test above, a window that cannot be activated ends with -5 and fails the
    // comparison instead of hanging.
    if (!ShowActive(d)) return d.EndDialog(-5);
    PressKey(d, Qt::Key_F4, Qt::AltModifier);
  }));
  EXPECT_EQ(modal.DoModal(), dk::IDCANCEL);
}

// The About box's state while it runs, and its OK button pressed.
struct AboutSeen {
  int runs = 0;
  std::string caption, notice, ok;
  bool ownedByMain = false;
  bool showsIcon = false;  // the template's icon control shows the program's icon
};

// The hook keeps a reference to seen, so the record must outlive it; the callers declare the
// record before the block that holds the hook. Pressing OK ends the box, and only then does the
// call that opened it return.
dk::ModalHook RecordAboutAndPressOk(AboutSeen& seen, QWidget* main) {
  return ActLater([&seen, main](dk::CDialog& d) {
    ++seen.runs;
    seen.caption = d.window()->windowTitle().toStdString();
    seen.notice = d.GetDlgItemText(IDC_ABOUT_NOTICE);
    seen.ok = d.GetDlgItemText(dk::IDOK);
    // Compared by pointer, so the box must be a child of this very window and not merely have some
    // parent.
    seen.ownedByMain = d.window()->parentWidget() == main;
    // The icon label is found by what it shows and not by an id: any label with a picture at least
    // 16 pixels wide counts, provided it is not hidden inside the box.
    for (const QLabel* l : d.window()->findChildren<QLabel*>()) {
      const QPixmap shown = l->pixmap();
      if (!shown.isNull() && shown.width() >= 16 && l->isVisibleTo(d.window()))
        seen.showsIcon = true;
    }
    Click(d, dk::IDOK);
  });
}

TEST_F(MainWindowTest, AboutBoxOpensFromTheMenuCommandAndFromTheAboutEntry) {
  ASSERT_TRUE(ShowActive(*dlg));
  AboutSeen fromMenu;
  {
    // Each opening has its own block and record, so runs must be exactly 1 in each and no opening
    // can pass on the texts of an earlier one.
    ScopedHook hook(RecordAboutAndPressOk(fromMenu, dlg->window()));
    dlg->TriggerMenuCommand(ID_ABOUT);
  }
  EXPECT_EQ(fromMenu.runs, 1);
  EXPECT_EQ(fromMenu.caption, "AboutBox");
  EXPECT_EQ(fromMenu.ok, "确定");
  EXPECT_FALSE(fromMenu.notice.empty());
  EXPECT_TRUE(fromMenu.ownedByMain);
  EXPECT_TRUE(fromMenu.showsIcon);

  // The About entry: after a separator in the menu that Alt+Space opens, with string 101.
  AboutSeen fromEntry;
  {
    ScopedHook hook(RecordAboutAndPressOk(fromEntry, dlg->window()));
    PressKey(*dlg, Qt::Key_Space, Qt::AltModifier);
    // The menu is still open when PressKey returns, so its entries can be read here.
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr) << "Alt+Space opens the window's menu";
    const QList<QAction*> actions = popup->actions();
    // The separator is looked up at size minus 2, which needs at least two entries.
    ASSERT_GE(actions.size(), 2);
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
    EXPECT_EQ(actions.back()->text().toStdString(), LoadString(101));
    // Closed before the entry is triggered, because an open popup takes the input that the About
    // box needs for itself. The action belongs to the menu and must still exist after the close.
    popup->close();
    actions.back()->trigger();
  }
  EXPECT_EQ(fromEntry.runs, 1);
  EXPECT_EQ(fromEntry.caption, "AboutBox");
  // Both ways must lead to the same box, so the notice is compared with the one seen from the menu
  // command.
  EXPECT_EQ(fromEntry.notice, fromMenu.notice);

  // In English the box speaks English: the switch is the only way to get there.
  Click(*dlg, IDC_SWITCH_LANGUAGE);
  AboutSeen english;
  {
    ScopedHook hook(RecordAboutAndPressOk(english, dlg->window()));
    dlg->TriggerMenuCommand(ID_ABOUT);
  }
  EXPECT_EQ(english.ok, "OK");
  // Only a difference is required, so the notice can be reworded without touching this test.
  EXPECT_NE(english.notice, fromMenu.notice);
  EXPECT_TRUE(recorder.records().empty());
}

// One exchange from the controls into the members with the edits as typed.
struct ExchangeCase {
  const char* repeat;
  const char* height;
  const char* message;  // "" for none
  // The members after the exchange, not the texts in the edits. A number out of range is still
  // stored, while text that is no integer leaves the member as it was.
  int repeatAfter;
  int heightAfter;
  int focusAfter;  // 0: focus untouched
};

TEST_F(MainWindowTest, ExchangeReportsNonIntegersAndRangesWithTheirBounds) {
  const char* kInteger = "请键入一个整数。";
  // Both ranges include their ends: 65565 passes and 65566 does not, 0 and 255 pass as heights and
  // -1 and 256 do not. The repeat count is taken first: with "3" and "x" it becomes 3 before the
  // height fails, but with "abc" and "20" it stays 1 and the height stays 162. Spaces around a
  // number and a plus sign are accepted, a space inside is not.
  const ExchangeCase cases[] = {
      {"0", "162", "“请填入一个在1和65565之间的整数。”", 0, 162, IDC_REPEAT},
      {"65565", "162", "", 65565, 162, 0},
      {"65566", "162", "“请填入一个在1和65565之间的整数。”", 65566, 162, IDC_REPEAT},
      {"1", "256", "“请填入一个在0和255之间的整数。”", 1, 256, IDC_HEIGHT},
      {"1", "0", "", 1, 0, 0},
      {"1", "-1", "“请填入一个在0和255之间的整数。”", 1, -1, IDC_HEIGHT},
      {" +7 ", "255", "", 7, 255, 0},
      {"abc", "20", kInteger, 1, 162, IDC_REPEAT},  // the exchange stops: the height is not taken
      {"", "20", kInteger, 1, 162, IDC_REPEAT},
      {"3", "x", kInteger, 3, 162, IDC_HEIGHT},
      {"3", "", kInteger, 3, 162, IDC_HEIGHT},
      {"1 2", "7", kInteger, 1, 162, IDC_REPEAT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("repeat '") + c.repeat + "' height '" + c.height + "'");
    // A fresh window each round: the focus leaving the bar height runs its own handler.
    dlg = std::make_unique<CPosDlg>();
    dlg->Create();
    ASSERT_TRUE(ShowActive(*dlg));
    // A known place for the focus, so that a row with focusAfter 0 can check that a successful
    // exchange left it on IDC_CONTENT.
    dlg->SetFocusTo(IDC_CONTENT);
    dlg->SetDlgItemText(IDC_REPEAT, c.repeat);
    dlg->SetDlgItemText(IDC_HEIGHT, c.height);
    // Cleared last, so that only messages of the exchange itself are counted below.
    recorder.recorder().records.clear();
    const bool ok = dlg->UpdateData(true);
    EXPECT_EQ(ok, std::string(c.message).empty());
    if (std::string(c.message).empty()) {
      EXPECT_TRUE(recorder.records().empty());
    } else {
      // Exactly one message: the exchange stops at the first failing edit. The assertion also
      // guards the access to entry 0.
      ASSERT_EQ(recorder.records().size(), 1u);
      const auto& box = recorder.records()[0];
      EXPECT_EQ(box.text, c.message);
      EXPECT_EQ(box.icon, dk::Icon::Exclamation);
      // The title is the application's name, while the owner's caption is the window's own "POS";
      // the two must not be mixed up.
      EXPECT_EQ(box.title, QCoreApplication::applicationName().toStdString());
      EXPECT_EQ(box.ownerCaption, "POS");
    }
    EXPECT_EQ(dlg->m_repeatCount, c.repeatAfter);
    EXPECT_EQ(dlg->m_barHeight, c.heightAfter);
    EXPECT_EQ(dlg->GetFocusId(), c.focusAfter ? c.focusAfter : IDC_CONTENT);
    if (c.focusAfter) {
      // The failing edit must come back with its whole text selected, ready to be typed over:
      // "65566" gives 0 to 5, an empty edit 0 to 0. The byte count equals the character count
      // because these texts are plain ASCII. Starting from -1 shows up a call that sets nothing.
      int start = -1, end = -1;
      dlg->EditGetSel(c.focusAfter, &start, &end);
      EXPECT_EQ(start, 0);
      EXPECT_EQ(end, static_cast<int>(dlg->GetDlgItemText(c.focusAfter).size()));
    }
  }
}

TEST_F(MainWindowTest, MessagesStayChineseInEnglishAndAHandlerGoesOnAfterOne) {
  Click(*dlg, IDC_SWITCH_LANGUAGE);
  // 0 is an integer but below the range, so the exchange stores it and then reports it. That is
  // why m_repeatCount is 0 further down and not the earlier 1.
  dlg->SetDlgItemText(IDC_REPEAT, "0");
  // Choosing COM takes the form: the range is reported, the port changes all the same.
  Click(*dlg, IDC_PORT_COM);
  ASSERT_EQ(recorder.records().size(), 1u);
  EXPECT_EQ(recorder.records()[0].text, "“请填入一个在1和65565之间的整数。”");
  EXPECT_EQ(dlg->m_portKind, PortKind::Com);
  EXPECT_EQ(dlg->m_repeatCount, 0);
  EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_PORT_COM), 1);
  // The connection test needs the network port. That it is disabled shows the handler went on to
  // the end after the failed exchange.
  EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_CONNECT_TEST));
}

TEST_F(MainWindowTest, ContentKeepsLineBreaksAsCrLf) {
  ASSERT_TRUE(ShowActive(*dlg));
  // The welcome text is removed first, so that the content holds nothing but the keys typed below.
  dlg->SetDlgItemText(IDC_CONTENT, "");
  dlg->SetFocusTo(IDC_CONTENT);
  QTest::keyClicks(dlg->GetDlgItem(IDC_CONTENT), "ab");
  PressKey(*dlg, Qt::Key_Return);  // the content edit makes a new line: Enter is its own
  QTest::keyClicks(dlg->GetDlgItem(IDC_CONTENT), "c");
  dlg->UpdateData(true);
  // One Enter becomes two characters in the member: two letters, CR, LF and one letter make five.
  EXPECT_EQ(dlg->m_content, "ab\r\nc");
  EXPECT_TRUE(recorder.records().empty());
}

TEST_F(MainWindowTest, TabFollowsTheTemplateOrderOverUsableControls) {
  ASSERT_TRUE(ShowActive(*dlg));
  // The walk starts inside an address field, which counts as a single stop: the first Tab must
  // leave it altogether for IDC_CONNECT_TEST, and IDC_NEW_IP and IDC_NEW_ID each appear once in
  // the order.
  dlg->GotoDlgCtrl(IDC_PRINTER_IP);
  std::vector<int> order;
  for (int i = 0; i < 8; ++i) {
    // Tab must also leave the content edit and not be typed into it, since IDC_PRINT follows
    // IDC_CONTENT.
    PressKey(*dlg, Qt::Key_Tab);
    order.push_back(dlg->GetFocusId());
  }
  // IDC_CUTTER (Cutter) is disabled and passed over; labels never take the focus.
  EXPECT_EQ(order, (std::vector<int>{IDC_CONNECT_TEST, IDC_NEW_IP, IDC_SET_IP, IDC_CONTENT,
                                     IDC_PRINT, IDC_STATE, IDC_NEW_ID, IDC_SET_ID}));
  // The walk ended on IDC_SET_ID, so one step back must give the stop before it.
  PressKey(*dlg, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(dlg->GetFocusId(), IDC_NEW_ID);
}

}  // namespace
