// The language switch: menu, control texts, the no-barcode entry, the welcome text, the exchange.
#include <QAccessible>
#include <QLabel>

#include "shell_fixture.h"
#include "tillora/shell/BaudRateDlg.h"

using namespace shelltest;

namespace {

const char kWelcomeChinese[] = "欢迎使用专业POS票据打印机公司生产的针打，热敏系列打印机!";
const char kWelcomeEnglish[] =
    "Welcome to use the impact and thermal printer manufactured by professional POS receipt "
    "printer company!";

// Every control whose text the switch sets, then the ones it must leave alone.
const std::vector<int> kSwitched = {1051, 1052, 1053, 1049, 1054, 1006, 1055, 1018, 1056,
                                    1004, 1057, 1063, 1038, 1001, 1042, 1015, 1016, 2,
                                    1058, 1020, 1059, 1043, 1044, 1045, 1069, 1073};
const std::vector<std::string> kEnglishTexts = {"SelectType:",
                                                "SelectPort:",
                                                "ComputerIp:",
                                                "Refresh",
                                                "ResetPrinterIp:",
                                                "SetIP",
                                                "LastFourMACAddress:",
                                                "SetID",
                                                "PrinterCurrentIP:",
                                                "ConnectTest",
                                                "SelectBarCodeType:",
                                                "Height",
                                                "PrintBarCode",
                                                "Print",
                                                "OpDrawer",
                                                "Cutter",
                                                "State",
                                                "Exit",
                                                "PrintContent:",
                                                "HEX",
                                                "RepeatTime:",
                                                "Enet",
                                                "COM",
                                                "LPT",
                                                "中文简体",
                                                "TraditionalChineseTest"};

TEST_F(MainWindowTest, OneSwitchGivesEnglishAndTheSecondGivesBackTheStart) {
  const auto startTexts = Texts(kSwitched);
  const auto startMenu = dlg->MenuTexts();
  const auto startEntries = BarcodeEntries();

  Click(*dlg, 1069);
  EXPECT_EQ(TheApp().m_language, 1);
  EXPECT_EQ(Texts(kSwitched), kEnglishTexts);
  EXPECT_EQ(dlg->CurrentMenuId(), 134);
  EXPECT_EQ(dlg->MenuTexts(),
            (std::vector<std::string>{"Set", "DrawerFunctionSet", "SetBaudRate", "Help", "About"}));
  auto english = startEntries;
  english.back() = "Empty";
  EXPECT_EQ(BarcodeEntries(), english);
  EXPECT_EQ(dlg->GetDlgItemText(1037), "Empty");
  EXPECT_EQ(dlg->GetDlgItemText(1009), kWelcomeEnglish);
  EXPECT_EQ(dlg->m_content, kWelcomeEnglish);
  // Not switched: caption, USB radio, the model list.
  EXPECT_EQ(dlg->window()->windowTitle().toStdString(), "POS");
  EXPECT_EQ(dlg->GetDlgItemText(1046), "USB");
  EXPECT_EQ(dlg->GetDlgItemText(1000), "VUV58 Adireru");

  dlg->SetDlgItemText(1009, "typed but never printed");
  Click(*dlg, 1069);
  EXPECT_EQ(TheApp().m_language, 0);
  EXPECT_EQ(Texts(kSwitched), startTexts);
  EXPECT_EQ(dlg->CurrentMenuId(), 131);
  EXPECT_EQ(dlg->MenuTexts(), startMenu);
  EXPECT_EQ(BarcodeEntries(), startEntries);
  EXPECT_EQ(dlg->GetDlgItemText(1009), kWelcomeChinese);
  EXPECT_EQ(dlg->GetDlgItemText(1073), "繁体测试");
  EXPECT_TRUE(recorder.records().empty()) << "the switch shows no message";

  // The menu that the switch put there is the one that works.
  Click(*dlg, 1069);
  bool opened = false;
  ScopedHook hook(ActLater([&](dk::CDialog& d) {
    opened = d.window()->windowTitle() == "BaudRate";
    d.EndDialog(dk::IDCANCEL);
  }));
  dlg->TriggerMenuCommand(32772);
  EXPECT_TRUE(opened);
}

TEST_F(MainWindowTest, SelectionOfTheBarcodeListSurvivesTheSwitch) {
  const struct {
    int select;
    int afterFirst;
    const char* textAfterFirst;
  } cases[] = {{7, 7, "Empty"}, {3, 3, "CODE39"}, {0, 0, "UPC_A"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.textAfterFirst);
    dlg = std::make_unique<CPosDlg>();
    TheApp().m_language = 0;
    dlg->Create();
    dlg->ComboSetCurSel(1037, c.select);
    Click(*dlg, 1069);
    EXPECT_EQ(dlg->ComboGetCurSel(1037), c.afterFirst);
    EXPECT_EQ(dlg->GetDlgItemText(1037), c.textAfterFirst);
    EXPECT_EQ(dlg->ComboGetCount(1037), 8);
    Click(*dlg, 1069);
    EXPECT_EQ(dlg->ComboGetCurSel(1037), c.select);
    EXPECT_EQ(dlg->ComboGetLBText(1037, 7), "无");
  }
}

TEST_F(MainWindowTest, TypedNumbersReturnToTheLastTakenValuesAndRadiosToTheirState) {
  dlg->SetDlgItemText(1047, "5");
  dlg->SetDlgItemText(1050, "40");
  dlg->UpdateData(true);  // taken: 5 and 40
  dlg->SetDlgItemText(1047, "9");
  dlg->SetDlgItemText(1050, "99");
  Click(*dlg, 1069);
  EXPECT_EQ(dlg->GetDlgItemText(1047), "5");
  EXPECT_EQ(dlg->GetDlgItemText(1050), "40");
  EXPECT_EQ(dlg->IsDlgButtonChecked(1043), 1);

  // With COM chosen the exchange leaves Enet unchecked and COM as it is.
  Click(*dlg, 1044);
  Click(*dlg, 1069);
  EXPECT_EQ(dlg->IsDlgButtonChecked(1043), 0);
  EXPECT_EQ(dlg->IsDlgButtonChecked(1044), 1);
  EXPECT_TRUE(recorder.records().empty());
}

QAccessibleInterface* Acc(CPosDlg& dlg, int id) {
  return QAccessible::queryAccessibleInterface(dlg.GetDlgItem(id));
}

TEST_F(MainWindowTest, EditsAndAddressFieldsAreNamedByTheirLabelsInBothLanguages) {
  // Edits and address fields carry the label's text as their name; an editable list's name is
  // its own text on this platform, and its label comes as the relation checked below.
  const std::pair<int, int> named[] = {{1009, 1058}, {1047, 1059}, {1050, 1063}, {1048, 1053},
                                       {1003, 1056}, {1005, 1054}, {1017, 1055}};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (const auto& [control, label] : named) {
      SCOPED_TRACE(control);
      QAccessibleInterface* a = Acc(*dlg, control);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->text(QAccessible::Name).toStdString(), dlg->GetDlgItemText(label));
      EXPECT_FALSE(dlg->GetDlgItemText(label).empty());
    }
    const QString repeatName = round == 1 ? "RepeatTime:" : "重复次数:";
    EXPECT_EQ(Acc(*dlg, 1047)->text(QAccessible::Name), repeatName);
    // The two lists are labelled by their labels: the label-for relation both ways.
    for (const auto& [combo, label] : {std::pair{1000, 1051}, std::pair{1037, 1057}}) {
      EXPECT_EQ(qobject_cast<QLabel*>(dlg->GetDlgItem(label))->buddy(), dlg->GetDlgItem(combo));
      bool labelled = false;
      for (const auto& [other, relation] : Acc(*dlg, combo)->relations(QAccessible::Label))
        labelled = labelled || other->object() == dlg->GetDlgItem(label);
      EXPECT_TRUE(labelled) << combo;
    }
    Click(*dlg, 1069);
  }
}

TEST_F(MainWindowTest, PortSettingsOpenInTheLanguageOfTheMomentTheyOpen) {
  std::vector<std::vector<std::string>> frames;
  ScopedHook hook(ActLater([&](dk::CDialog& d) {
    frames.push_back({d.GetDlgItemText(1076), d.GetDlgItemText(1077), d.GetDlgItemText(1078)});
    d.EndDialog(dk::IDCANCEL);
  }));
  dlg->TriggerMenuCommand(32772);
  Click(*dlg, 1069);
  dlg->TriggerMenuCommand(32772);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], (std::vector<std::string>{"串口波特率:", "串口选择:", "并口选择:"}));
  EXPECT_EQ(frames[1], (std::vector<std::string>{"ComBautRate:", "SelectCOM:", "SelectLPT:"}));
}

}  // namespace
