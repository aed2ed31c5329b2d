// The main window at start, its model list, keys, close box, About box and data exchange.
#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPixmap>

#include "dialogkit/ipaddress.h"
#include "shell_fixture.h"
#include "tillora/resources/strings.h"

using namespace shelltest;

namespace {

const char kWelcomeChinese[] = "欢迎使用专业POS票据打印机公司生产的针打，热敏系列打印机!";

TEST_F(MainWindowTest, StartsWithTheDefaultsChineseTextsAndMenu) {
  EXPECT_EQ(dlg->window()->windowTitle().toStdString(), "POS");
  // The window's font draws Chinese: its labels are not boxes.
  const QFontMetrics metrics(dlg->GetDlgItem(1051)->font());
  for (char32_t c : {U'选', U'择', U'欢', U'繁'})
    EXPECT_TRUE(metrics.inFontUcs4(c)) << static_cast<unsigned>(c);
  // Port radios: Enet alone checked; the network-only buttons usable.
  EXPECT_EQ(dlg->IsDlgButtonChecked(1043), 1);
  for (int id : {1044, 1045, 1046}) EXPECT_EQ(dlg->IsDlgButtonChecked(id), 0) << id;
  for (int id : {1004, 1006, 1018}) EXPECT_TRUE(dlg->IsDlgItemEnabled(id)) << id;
  EXPECT_FALSE(dlg->IsDlgItemEnabled(1015)) << "Cutter starts disabled";
  EXPECT_TRUE(dlg->IsDlgItemEnabled(1001));
  EXPECT_FALSE(dlg->IsDlgItemVisible(2)) << "the Exit button is never shown";

  EXPECT_EQ(dlg->GetDlgItemText(1000), "VUV58 Adireru");
  EXPECT_EQ(dlg->ComboGetCurSel(1000), 0);
  std::vector<std::string> models;
  for (int i = 0; i < dlg->ComboGetCount(1000); ++i) models.push_back(dlg->ComboGetLBText(1000, i));
  EXPECT_EQ(models, (std::vector<std::string>{"VUV58 Adireru", "RAD76 Ozuzir", "RIR80 Evudeva"}));

  EXPECT_EQ(dlg->GetDlgItemText(1037), "无");
  EXPECT_EQ(dlg->ComboGetCurSel(1037), 7);
  EXPECT_EQ(BarcodeEntries(),
            (std::vector<std::string>{"UPC_A", "JAN13(EAN13)", "JAN8(EAN8)", "CODE39", "ITF",
                                      "CODABAR", "CODE128", "无"}));

  EXPECT_EQ(dlg->GetDlgItemText(1047), "1");
  EXPECT_EQ(dlg->GetDlgItemText(1050), "162");
  EXPECT_EQ(dlg->GetDlgItemText(1009), kWelcomeChinese);
  EXPECT_EQ(dlg->IsDlgButtonChecked(1020), 0);
  for (int id : {1003, 1005, 1017}) EXPECT_TRUE(dlg->IpCtrl(id).IsBlank()) << id;

  EXPECT_EQ(dlg->CurrentMenuId(), 131);
  EXPECT_EQ(dlg->MenuTexts(),
            (std::vector<std::string>{"设置", "钱箱功能设置", "波特率设置", "帮助", "关于"}));

  EXPECT_EQ(
      Texts({1051, 1052, 1053, 1049, 1054, 1006, 1055, 1018, 1056, 1004, 1057, 1063, 1038, 1001,
             1042, 1015, 1016, 2,    1058, 1020, 1059, 1043, 1044, 1045, 1046, 1069, 1073}),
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

  EXPECT_EQ(dlg->m_repeatCount, 1);
  EXPECT_EQ(dlg->m_barHeight, 162);
  EXPECT_EQ(dlg->m_comName, "COM1");
  EXPECT_EQ(dlg->m_lptName, "LPT1");
  EXPECT_EQ(dlg->m_baudRate, 9600u);
  EXPECT_EQ(dlg->m_portKind, Enet);
  EXPECT_EQ(dlg->m_portRadio, 0);
  EXPECT_EQ(dlg->m_model, "VUV58 Adireru");
  EXPECT_EQ(dlg->m_content, kWelcomeChinese);
  EXPECT_FALSE(dlg->m_usbLink.IsOpen());
  EXPECT_EQ(dlg->GetFocusId(), 0) << "the initialisation places no focus";
  EXPECT_TRUE(recorder.records().empty());
}

TEST_F(MainWindowTest, CutterFollowsTheSelectedModelAndTheModelIsTakenWhenTheListLosesFocus) {
  ASSERT_TRUE(ShowActive(*dlg));
  auto* combo = dlg->GetDlgItem(1000);
  const struct {
    int index;
    bool cutter;
    const char* model;
  } picks[] = {{1, true, "RAD76 Ozuzir"}, {0, false, "VUV58 Adireru"}, {2, true, "RIR80 Evudeva"}};
  for (const auto& p : picks) {
    SCOPED_TRACE(p.model);
    dlg->SetFocusTo(1000);
    // Keyboard selection in the list: up to the first entry, then down to the wanted one.
    for (int i = 0; i < 3; ++i) QTest::keyClick(combo, Qt::Key_Up);
    for (int i = 0; i < p.index; ++i) QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(dlg->ComboGetCurSel(1000), p.index);
    EXPECT_EQ(dlg->IsDlgItemEnabled(1015), p.cutter);
    dlg->GotoDlgCtrl(1047);  // focus leaves the list: now the model is taken
    EXPECT_EQ(dlg->m_model, p.model);
  }

  // Selecting alone does not change the model; losing focus with no selection keeps it.
  dlg->SetFocusTo(1000);
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(dlg->GetDlgItemText(1000), "RAD76 Ozuzir");
  EXPECT_EQ(dlg->m_model, "RIR80 Evudeva");
  dlg->ComboSetCurSel(1000, -1);
  dlg->GotoDlgCtrl(1047);
  EXPECT_EQ(dlg->m_model, "RIR80 Evudeva");
}

TEST_F(MainWindowTest, EnterAndEscapeDoNothingAndTheCloseBoxEndsWithResult2) {
  dlg.reset();
  CPosDlg modal;
  bool aliveAfterEscape = false, aliveAfterEnter = false, aliveAfterEscapeOnButton = false;
  std::string contentAfterEnter;
  ScopedHook hook(ActLater([&](dk::CDialog& d) {
    if (!ShowActive(d)) return d.EndDialog(-5);
    d.GotoDlgCtrl(1047);
    PressKey(d, Qt::Key_Escape);
    aliveAfterEscape = d.IsRunning() && d.window()->isVisible();
    PressKey(d, Qt::Key_Return);
    PressKey(d, Qt::Key_Enter);
    aliveAfterEnter = d.IsRunning() && d.window()->isVisible();
    d.SetFocusTo(1069);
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

dk::ModalHook RecordAboutAndPressOk(AboutSeen& seen, QWidget* main) {
  return ActLater([&seen, main](dk::CDialog& d) {
    ++seen.runs;
    seen.caption = d.window()->windowTitle().toStdString();
    seen.notice = d.GetDlgItemText(1065);
    seen.ok = d.GetDlgItemText(dk::IDOK);
    seen.ownedByMain = d.window()->parentWidget() == main;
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
    ScopedHook hook(RecordAboutAndPressOk(fromMenu, dlg->window()));
    dlg->TriggerMenuCommand(32771);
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
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr) << "Alt+Space opens the window's menu";
    const QList<QAction*> actions = popup->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
    EXPECT_EQ(actions.back()->text().toStdString(), LoadString(101));
    popup->close();
    actions.back()->trigger();
  }
  EXPECT_EQ(fromEntry.runs, 1);
  EXPECT_EQ(fromEntry.caption, "AboutBox");
  EXPECT_EQ(fromEntry.notice, fromMenu.notice);

  // In English the box speaks English: the switch is the only way to get there.
  Click(*dlg, 1069);
  AboutSeen english;
  {
    ScopedHook hook(RecordAboutAndPressOk(english, dlg->window()));
    dlg->TriggerMenuCommand(32771);
  }
  EXPECT_EQ(english.ok, "OK");
  EXPECT_NE(english.notice, fromMenu.notice);
  EXPECT_TRUE(recorder.records().empty());
}

// One exchange from the controls into the members with the edits as typed.
struct ExchangeCase {
  const char* repeat;
  const char* height;
  const char* message;  // "" for none
  int repeatAfter;
  int heightAfter;
  int focusAfter;  // 0: focus untouched
};

TEST_F(MainWindowTest, ExchangeReportsNonIntegersAndRangesWithTheirBounds) {
  const char* kInteger = "请键入一个整数。";
  const ExchangeCase cases[] = {
      {"0", "162", "“请填入一个在1和65565之间的整数。”", 0, 162, 1047},
      {"65565", "162", "", 65565, 162, 0},
      {"65566", "162", "“请填入一个在1和65565之间的整数。”", 65566, 162, 1047},
      {"1", "256", "“请填入一个在0和255之间的整数。”", 1, 256, 1050},
      {"1", "0", "", 1, 0, 0},
      {"1", "-1", "“请填入一个在0和255之间的整数。”", 1, -1, 1050},
      {" +7 ", "255", "", 7, 255, 0},
      {"abc", "20", kInteger, 1, 162, 1047},  // the exchange stops: the height is not taken
      {"", "20", kInteger, 1, 162, 1047},
      {"3", "x", kInteger, 3, 162, 1050},
      {"3", "", kInteger, 3, 162, 1050},
      {"1 2", "7", kInteger, 1, 162, 1047},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("repeat '") + c.repeat + "' height '" + c.height + "'");
    // A fresh window each round: the focus leaving the bar height runs its own handler.
    dlg = std::make_unique<CPosDlg>();
    dlg->Create();
    ASSERT_TRUE(ShowActive(*dlg));
    dlg->SetFocusTo(1009);
    dlg->SetDlgItemText(1047, c.repeat);
    dlg->SetDlgItemText(1050, c.height);
    recorder.recorder().records.clear();
    const bool ok = dlg->UpdateData(true);
    EXPECT_EQ(ok, std::string(c.message).empty());
    if (std::string(c.message).empty()) {
      EXPECT_TRUE(recorder.records().empty());
    } else {
      ASSERT_EQ(recorder.records().size(), 1u);
      const auto& box = recorder.records()[0];
      EXPECT_EQ(box.text, c.message);
      EXPECT_EQ(box.icon, dk::Icon::Exclamation);
      EXPECT_EQ(box.title, QCoreApplication::applicationName().toStdString());
      EXPECT_EQ(box.ownerCaption, "POS");
    }
    EXPECT_EQ(dlg->m_repeatCount, c.repeatAfter);
    EXPECT_EQ(dlg->m_barHeight, c.heightAfter);
    EXPECT_EQ(dlg->GetFocusId(), c.focusAfter ? c.focusAfter : 1009);
    if (c.focusAfter) {
      int start = -1, end = -1;
      dlg->EditGetSel(c.focusAfter, &start, &end);
      EXPECT_EQ(start, 0);
      EXPECT_EQ(end, static_cast<int>(dlg->GetDlgItemText(c.focusAfter).size()));
    }
  }
}

TEST_F(MainWindowTest, MessagesStayChineseInEnglishAndAHandlerGoesOnAfterOne) {
  Click(*dlg, 1069);
  dlg->SetDlgItemText(1047, "0");
  // Choosing COM takes the form: the range is reported, the port changes all the same.
  Click(*dlg, 1044);
  ASSERT_EQ(recorder.records().size(), 1u);
  EXPECT_EQ(recorder.records()[0].text, "“请填入一个在1和65565之间的整数。”");
  EXPECT_EQ(dlg->m_portKind, Com);
  EXPECT_EQ(dlg->m_repeatCount, 0);
  EXPECT_EQ(dlg->IsDlgButtonChecked(1044), 1);
  EXPECT_FALSE(dlg->IsDlgItemEnabled(1004));
}

TEST_F(MainWindowTest, ContentKeepsLineBreaksAsCrLf) {
  ASSERT_TRUE(ShowActive(*dlg));
  dlg->SetDlgItemText(1009, "");
  dlg->SetFocusTo(1009);
  QTest::keyClicks(dlg->GetDlgItem(1009), "ab");
  PressKey(*dlg, Qt::Key_Return);  // the content edit makes a new line: Enter is its own
  QTest::keyClicks(dlg->GetDlgItem(1009), "c");
  dlg->UpdateData(true);
  EXPECT_EQ(dlg->m_content, "ab\r\nc");
  EXPECT_TRUE(recorder.records().empty());
}

TEST_F(MainWindowTest, TabFollowsTheTemplateOrderOverUsableControls) {
  ASSERT_TRUE(ShowActive(*dlg));
  dlg->GotoDlgCtrl(1003);
  std::vector<int> order;
  for (int i = 0; i < 8; ++i) {
    PressKey(*dlg, Qt::Key_Tab);
    order.push_back(dlg->GetFocusId());
  }
  // 1015 (Cutter) is disabled and passed over; labels never take the focus.
  EXPECT_EQ(order, (std::vector<int>{1004, 1005, 1006, 1009, 1001, 1016, 1017, 1018}));
  PressKey(*dlg, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(dlg->GetFocusId(), 1017);
}

}  // namespace
