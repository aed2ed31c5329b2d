// The language switch: menu, control texts, the no-barcode entry, the welcome text, the exchange.
#include <QAccessible>
#include <QLabel>

#include "shell_fixture.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/BaudRateDlg.h"

using namespace tillora;

using namespace shelltest;

namespace {

const char kWelcomeChinese[] = "欢迎使用专业POS票据打印机公司生产的针打，热敏系列打印机!";
const char kWelcomeEnglish[] =
    "Welcome to use the impact and thermal printer manufactured by professional POS receipt "
    "printer company!";

// Every control whose text the switch sets, then the ones it must leave alone.
const std::vector<int> kSwitched = {IDC_MODEL_LABEL,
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
                                    IDC_SWITCH_LANGUAGE,
                                    IDC_TRADITIONAL_TEST};
// Matched with kSwitched by position, because Texts(kSwitched) is compared with this list as a
// whole: a control added there needs its text at the same place here. The language button names
// the language it leads to, which is why a Chinese text stands among the English ones.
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
  // The start state is read before the first click and compared after the second, so the way back
  // is checked against what the window really showed and not against a second list of Chinese
  // texts.
  const auto startTexts = Texts(kSwitched);
  const auto startMenu = dlg->MenuTexts();
  const auto startEntries = BarcodeEntries();

  Click(*dlg, IDC_SWITCH_LANGUAGE);
  EXPECT_EQ(CurrentLanguage(), Language::English);
  EXPECT_EQ(Texts(kSwitched), kEnglishTexts);
  EXPECT_EQ(dlg->CurrentMenuId(), IDR_MENU_ENGLISH);
  EXPECT_EQ(dlg->MenuTexts(),
            (std::vector<std::string>{"Set", "DrawerFunctionSet", "SetBaudRate", "Help", "About"}));
  // Seven of the eight entries are barcode names that read the same in both languages. The last
  // one, for no barcode, is the only entry the switch rewrites.
  auto english = startEntries;
  english.back() = "Empty";
  EXPECT_EQ(BarcodeEntries(), english);
  EXPECT_EQ(dlg->GetDlgItemText(IDC_BARCODE_TYPE), "Empty");
  EXPECT_EQ(dlg->GetDlgItemText(IDC_CONTENT), kWelcomeEnglish);
  EXPECT_EQ(dlg->m_content, kWelcomeEnglish);
  // Not switched: caption, USB radio, the model list.
  EXPECT_EQ(dlg->window()->windowTitle().toStdString(), "POS");
  EXPECT_EQ(dlg->GetDlgItemText(IDC_PORT_USB), "USB");
  EXPECT_EQ(dlg->GetDlgItemText(IDC_MODEL), "VUV58 Adireru");

  // This text never reaches m_content through an exchange. The switch puts the welcome text of the
  // new language over it, so typed content is lost and not carried across.
  dlg->SetDlgItemText(IDC_CONTENT, "typed but never printed");
  Click(*dlg, IDC_SWITCH_LANGUAGE);
  EXPECT_EQ(CurrentLanguage(), Language::SimplifiedChinese);
  EXPECT_EQ(Texts(kSwitched), startTexts);
  EXPECT_EQ(dlg->CurrentMenuId(), IDR_MENU_CHINESE);
  EXPECT_EQ(dlg->MenuTexts(), startMenu);
  EXPECT_EQ(BarcodeEntries(), startEntries);
  EXPECT_EQ(dlg->GetDlgItemText(IDC_CONTENT), kWelcomeChinese);
  EXPECT_EQ(dlg->GetDlgItemText(IDC_TRADITIONAL_TEST), "繁体测试");
  EXPECT_TRUE(recorder.records().empty()) << "the switch shows no message";

  // The menu that the switch put there is the one that works.
  Click(*dlg, IDC_SWITCH_LANGUAGE);
  // The hook has to be in place before the command is triggered: its EndDialog is what lets the
  // modal settings dialog return, and opened can then be read on the next line.
  bool opened = false;
  ScopedHook hook(ActLater([&](dk::CDialog& d) {
    opened = d.window()->windowTitle() == "BaudRate";
    d.EndDialog(dk::IDCANCEL);
  }));
  dlg->TriggerMenuCommand(ID_SET_BAUD_RATE);
  EXPECT_TRUE(opened);
}

TEST_F(MainWindowTest, SelectionOfTheBarcodeListSurvivesTheSwitch) {
  // Entry 7 changes its text with the language while 3 and 0 keep theirs, so the rows cover both a
  // selected entry that is rewritten and selected entries that are not. In each row the index
  // stays the same.
  const struct {
    int select;
    int afterFirst;
    const char* textAfterFirst;
  } cases[] = {{7, 7, "Empty"}, {3, 3, "CODE39"}, {0, 0, "UPC_A"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.textAfterFirst);
    dlg = std::make_unique<CPosDlg>();
    // Create fills the list in the current language, so the language is set before it and each
    // round starts from the Chinese list.
    SetCurrentLanguage(Language::SimplifiedChinese);
    dlg->Create();
    dlg->ComboSetCurSel(IDC_BARCODE_TYPE, c.select);
    Click(*dlg, IDC_SWITCH_LANGUAGE);
    EXPECT_EQ(dlg->ComboGetCurSel(IDC_BARCODE_TYPE), c.afterFirst);
    EXPECT_EQ(dlg->GetDlgItemText(IDC_BARCODE_TYPE), c.textAfterFirst);
    // The count stays at eight: replacing the last entry must neither leave the old one behind nor
    // drop one.
    EXPECT_EQ(dlg->ComboGetCount(IDC_BARCODE_TYPE), 8);
    Click(*dlg, IDC_SWITCH_LANGUAGE);
    EXPECT_EQ(dlg->ComboGetCurSel(IDC_BARCODE_TYPE), c.select);
    // Read by index and not through the selection, so the return to Chinese is also checked in the
    // rounds where entry 7 is not selected.
    EXPECT_EQ(dlg->ComboGetLBText(IDC_BARCODE_TYPE, 7), "无");
  }
}

// The switch refreshes the controls from the members. What UpdateData(true) took survives and
// later typing does not: 5 and 40 are in the members, 9 and 99 are only in the edits, and after
// the click the edits show 5 and 40 again.
TEST_F(MainWindowTest, TypedNumbersReturnToTheLastTakenValuesAndRadiosToTheirState) {
  dlg->SetDlgItemText(IDC_REPEAT, "5");
  dlg->SetDlgItemText(IDC_HEIGHT, "40");
  dlg->UpdateData(true);  // taken: 5 and 40
  dlg->SetDlgItemText(IDC_REPEAT, "9");
  dlg->SetDlgItemText(IDC_HEIGHT, "99");
  Click(*dlg, IDC_SWITCH_LANGUAGE);
  EXPECT_EQ(dlg->GetDlgItemText(IDC_REPEAT), "5");
  EXPECT_EQ(dlg->GetDlgItemText(IDC_HEIGHT), "40");
  // Enet was checked at the start, and the refresh must not clear it.
  EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_PORT_ENET), 1);

  // With COM chosen the exchange leaves Enet unchecked and COM as it is.
  Click(*dlg, IDC_PORT_COM);
  Click(*dlg, IDC_SWITCH_LANGUAGE);
  EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_PORT_ENET), 0);
  EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_PORT_COM), 1);
  EXPECT_TRUE(recorder.records().empty());
}

// Qt owns the interface it returns, so callers must not delete it. The result is null when there
// is no object to ask, which is why the loop below asserts on it before use.
QAccessibleInterface* Acc(CPosDlg& dlg, int id) {
  return QAccessible::queryAccessibleInterface(dlg.GetDlgItem(id));
}

TEST_F(MainWindowTest, EditsAndAddressFieldsAreNamedByTheirLabelsInBothLanguages) {
  // Edits and address fields carry the label's text as their name; an editable list's name is
  // its own text on this platform, and its label comes as the relation checked below.
  const std::pair<int, int> named[] = {
      {IDC_CONTENT, IDC_CONTENT_LABEL},       {IDC_REPEAT, IDC_REPEAT_LABEL},
      {IDC_HEIGHT, IDC_HEIGHT_LABEL},         {IDC_COMPUTER_IP, IDC_COMPUTER_IP_LABEL},
      {IDC_PRINTER_IP, IDC_PRINTER_IP_LABEL}, {IDC_NEW_IP, IDC_NEW_IP_LABEL},
      {IDC_NEW_ID, IDC_NEW_ID_LABEL}};
  // The click at the end of each round changes the language for the next: round 0 is Chinese,
  // round 1 English and round 2 Chinese again. The third round shows that the names also follow
  // the labels on the way back.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (const auto& [control, label] : named) {
      SCOPED_TRACE(control);
      QAccessibleInterface* a = Acc(*dlg, control);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->text(QAccessible::Name).toStdString(), dlg->GetDlgItemText(label));
      // Without this check an empty name and an empty label would count as a match.
      EXPECT_FALSE(dlg->GetDlgItemText(label).empty());
    }
    // A fixed text for one control proves that the language really changed between rounds; the
    // comparison with the labels alone would also hold if nothing switched.
    const QString repeatName = round == 1 ? "RepeatTime:" : "重复次数:";
    EXPECT_EQ(Acc(*dlg, IDC_REPEAT)->text(QAccessible::Name), repeatName);
    // The two lists are labelled by their labels: the label-for relation both ways.
    for (const auto& [combo, label] : {std::pair{IDC_MODEL, IDC_MODEL_LABEL},
                                       std::pair{IDC_BARCODE_TYPE, IDC_BARCODE_TYPE_LABEL}}) {
      // The buddy is the label's side of the relation. The loop below looks from the list's side,
      // where it is enough that one of the related objects is this label.
      EXPECT_EQ(qobject_cast<QLabel*>(dlg->GetDlgItem(label))->buddy(), dlg->GetDlgItem(combo));
      bool labelled = false;
      for (const auto& [other, relation] : Acc(*dlg, combo)->relations(QAccessible::Label))
        labelled = labelled || other->object() == dlg->GetDlgItem(label);
      EXPECT_TRUE(labelled) << combo;
    }
    Click(*dlg, IDC_SWITCH_LANGUAGE);
  }
}

TEST_F(MainWindowTest, PortSettingsOpenInTheLanguageOfTheMomentTheyOpen) {
  // One hook serves both openings and adds one entry for each. The texts are copied out while the
  // dialog runs, because it is gone by the time they are compared.
  std::vector<std::vector<std::string>> frames;
  ScopedHook hook(ActLater([&](dk::CDialog& d) {
    frames.push_back({d.GetDlgItemText(IDC_BAUD_RATE_GROUP), d.GetDlgItemText(IDC_BAUD_COM_GROUP),
                      d.GetDlgItemText(IDC_BAUD_LPT_GROUP)});
    d.EndDialog(dk::IDCANCEL);
  }));
  dlg->TriggerMenuCommand(ID_SET_BAUD_RATE);
  // The switch falls between the two openings, so frames[0] must be Chinese and frames[1] English.
  Click(*dlg, IDC_SWITCH_LANGUAGE);
  dlg->TriggerMenuCommand(ID_SET_BAUD_RATE);
  // Asserted before the indexing below: if a dialog failed to open, frames[1] would not exist.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], (std::vector<std::string>{"串口波特率:", "串口选择:", "并口选择:"}));
  EXPECT_EQ(frames[1], (std::vector<std::string>{"ComBautRate:", "SelectCOM:", "SelectLPT:"}));
}

}  // namespace
