/*
 * Describes the program's dialogs and menus as constant data for the dialog framework. Each
 * function builds its description at the first call and returns a reference to that same object
 * from then on, so callers share it and cannot change it. A control row gives id, kind, caption,
 * left, top, width, height and style flags. The ids link the rows to the text tables, whose texts
 * can replace the captions written here. Since numbers repeat between windows, an id has meaning
 * only together with its own template.
 */
#include "tillora/resources/templates.h"

#include "dialogkit/dialog.h"

namespace tillora {

using namespace dk;

namespace {

constexpr std::uint32_t kTab = kTabStop;
// For the first control of a group that Tab also stops at. In Windows-style dialogs a group runs
// from one kGroup row up to the next, so the order of the rows decides which controls belong
// together.
constexpr std::uint32_t kGroupTab = kGroup | kTabStop;
// The framework's static text starts a group of its own.
constexpr std::uint32_t kStatic = kGroup;

}  // namespace

// The notice has an empty caption, so its text has to be set when the window opens. The icon takes
// the id -1, which marks a control that is not looked up by id.
const DialogTemplate& AboutTemplate() {
  static const DialogTemplate t{
      IDD_ABOUTBOX,
      "AboutBox",
      164,
      80,
      "宋体",
      9,
      kWsSysMenu | kWsModalFrame,
      {
          {-1, ControlKind::Icon, "", 10, 25, 20, 20, kStatic},
          {IDC_ABOUT_NOTICE, ControlKind::Label, "", 47, 31, 110, 8, kStatic},
          {IDOK, ControlKind::DefPushButton, "确定", 107, 59, 50, 14, kGroupTab},
      }};
  return t;
}

// Row order is part of the behaviour: in Windows-style dialogs Tab follows the rows, not the
// positions on screen. The hidden Exit button keeps its row so that IDCANCEL, which kWindowTexts
// also names, has a control. The captions are only starting texts and can differ from the string
// table: the language button reads "切换版本" here but "English" or "中文简体" there. kWantReturn lets
// Enter start a new line in the content box instead of pressing a default button. Both group boxes
// use -1, so an id cannot tell them apart.
const DialogTemplate& MainTemplate() {
  static const DialogTemplate t{
      IDD_MAIN,
      "POS",
      458,
      201,
      "宋体",
      10,
      kWsSysMenu | kWsMinimizeBox | kWsModalFrame | kWsAppWindow,
      {
          {IDCANCEL, ControlKind::PushButton, "退出", 225, 35, 24, 14, kTab | kHidden},
          {IDC_PRINTER_IP_LABEL, ControlKind::Label, "打印机当前IP为:", 9, 90, 75, 8, kStatic},
          {IDC_PRINTER_IP, ControlKind::IpAddress, "", 89, 86, 100, 15, kTab},
          {IDC_CONNECT_TEST, ControlKind::PushButton, "连接测试", 195, 86, 57, 12, kTab},
          {IDC_NEW_IP_LABEL, ControlKind::Label, "重设打印机IP为:", 9, 118, 65, 8, kStatic},
          {IDC_NEW_IP, ControlKind::IpAddress, "", 89, 113, 100, 15, kTab},
          {IDC_SET_IP, ControlKind::PushButton, "设置IP", 195, 113, 57, 12, kTab},
          {IDC_CONTENT, ControlKind::Edit, "", 269, 23, 179, 117,
           kTab | kMultiLine | kVScroll | kWantReturn | kBorder},
          {IDC_PRINT, ControlKind::PushButton, "打印", 275, 146, 36, 14, kTab},
          {IDC_CUTTER, ControlKind::PushButton, "切纸", 407, 146, 36, 14, kTab},
          {IDC_CONTENT_LABEL, ControlKind::Label, "打印内容:", 269, 13, 53, 8, kStatic},
          {IDC_STATE, ControlKind::PushButton, "状态", 407, 164, 36, 14, kTab},
          {IDC_NEW_ID_LABEL, ControlKind::Label, "以太网新ID后四位:", 9, 144, 79, 8, kStatic},
          {IDC_NEW_ID, ControlKind::IpAddress, "", 89, 139, 100, 15, kTab},
          {IDC_SET_ID, ControlKind::PushButton, "设置ID", 195, 139, 57, 12, kTab},
          {IDC_MODEL_LABEL, ControlKind::Label, "选择型号:", 9, 12, 44, 8, kStatic},
          // Not sorted: the models are listed in the order they are added, so entry 0 is the
          // model without a cutter, which the Cutter button's rule counts on.
          {IDC_MODEL, ControlKind::ComboDropDown, "", 89, 9, 100, 50, kTab | kVScroll},
          {IDC_BARCODE_TYPE_LABEL, ControlKind::Label, "选择条码类型:", 9, 168, 74, 8, kStatic},
          {IDC_BARCODE_TYPE, ControlKind::ComboDropDown, "", 89, 166, 59, 61, kTab | kVScroll},
          {IDC_PRINT_BARCODE, ControlKind::PushButton, "打印条码", 195, 166, 57, 12, kTab},
          {IDC_HEX, ControlKind::CheckBox, "十六进制", 331, 12, 48, 10, kTab},
          {IDC_OPEN_DRAWER, ControlKind::PushButton, "开钱箱", 341, 146, 36, 14, kTab},
          {IDC_PORT_ENET, ControlKind::RadioButton, "网口", 89, 35, 31, 10, kGroupTab},
          {IDC_PORT_LABEL, ControlKind::Label, "选择端口:", 9, 35, 46, 8, kStatic},
          {IDC_PORT_COM, ControlKind::RadioButton, "串口", 120, 35, 31, 10, kTab},
          {IDC_PORT_LPT, ControlKind::RadioButton, "并口", 151, 35, 31, 10, kTab},
          {IDC_PORT_USB, ControlKind::RadioButton, "USB", 182, 35, 31, 10, kTab},
          {IDC_REPEAT, ControlKind::Edit, "", 426, 10, 20, 12, kTab | kAutoHScroll | kBorder},
          {IDC_REPEAT_LABEL, ControlKind::Label, "重复次数", 378, 13, 43, 9, kStatic | kCentered},
          {IDC_COMPUTER_IP_LABEL, ControlKind::Label, "电脑IP为:", 9, 62, 50, 8, kStatic},
          {IDC_COMPUTER_IP, ControlKind::IpAddress, "", 89, 58, 100, 15, kTab},
          {IDC_REFRESH, ControlKind::PushButton, "刷新", 195, 58, 57, 12, kTab},
          {IDC_HEIGHT_LABEL, ControlKind::Label, "码高", 148, 168, 25, 8, kStatic | kCentered},
          {IDC_HEIGHT, ControlKind::Edit, "", 173, 166, 16, 12, kTab | kAutoHScroll | kBorder},
          {-1, ControlKind::GroupBox, "", 263, 1, 191, 184, kNone},
          {-1, ControlKind::GroupBox, "", 4, 1, 253, 184, kNone},
          {IDC_SWITCH_LANGUAGE, ControlKind::PushButton, "切换版本", 195, 9, 57, 12, kTab},
          {IDC_TRADITIONAL_TEST, ControlKind::PushButton, "繁体测试", 275, 164, 102, 14, kTab},
      }};
  return t;
}

// The check boxes stand in two columns (left edges 25 and 96) and three rows 18 units apart (22,
// 40, 58). The buttons start every 50 units and are 48 wide, which leaves gaps of 2. kGroupTab on
// the first check box and on the start button splits the window into two groups.
const DialogTemplate& StatusTemplate() {
  static const DialogTemplate t{
      IDD_STATUS,
      "Status",
      181,
      128,
      "System",
      10,
      kWsSysMenu | kWsModalFrame,
      {
          {IDC_STATUS_PAPERLESS, ControlKind::CheckBox, "缺纸", 25, 22, 43, 8, kGroupTab},
          {IDC_STATUS_DRAWER_OPENED, ControlKind::CheckBox, "钱箱开", 96, 22, 60, 8, kTab},
          {IDC_STATUS_MOVE_PAPER, ControlKind::CheckBox, "走纸", 25, 40, 50, 8, kTab},
          {IDC_STATUS_COVER_OPENED, ControlKind::CheckBox, "面盖开", 96, 40, 59, 8, kTab},
          {IDC_STATUS_CUT_PAPER, ControlKind::CheckBox, "切纸", 25, 58, 44, 8, kTab},
          {IDC_STATUS_SYSTEM_BUSY, ControlKind::CheckBox, "系统忙", 96, 58, 59, 8, kTab},
          {IDC_STATUS_START, ControlKind::PushButton, "开始监视", 17, 94, 48, 14, kGroupTab},
          {IDC_STATUS_STOP, ControlKind::PushButton, "停止监视", 67, 94, 48, 14, kTab},
          {IDCANCEL, ControlKind::PushButton, "退出", 117, 94, 48, 14, kTab},
      }};
  return t;
}

// The three modes form one radio group: the first carries kGroupTab, the next two kNone, and the
// OK button's kGroup ends it. That is what makes the choices exclusive in a Windows-style dialog,
// so a further mode belongs before OK and without kGroup.
const DialogTemplate& DrawerSetTemplate() {
  static const DialogTemplate t{
      IDD_DRAWER_SET,
      "ParameterSet",
      122,
      97,
      "System",
      10,
      kWsSysMenu | kWsModalFrame,
      {
          {IDC_DRAWER_MODE_LABEL, ControlKind::Label, "选择模式:", 22, 14, 50, 8, kStatic},
          {IDC_DRAWER_DEFAULT, ControlKind::RadioButton, "黙认模式", 22, 27, 59, 10, kGroupTab},
          {IDC_DRAWER_RING_PAPERLESS, ControlKind::RadioButton, "缺纸鸣叫", 22, 40, 93, 10, kNone},
          {IDC_DRAWER_RING_PRINT_PAPERLESS, ControlKind::RadioButton, "打印与缺纸鸣叫", 22, 51, 93,
           10, kNone},
          {IDOK, ControlKind::DefPushButton, "OK", 48, 69, 26, 14, kGroupTab},
      }};
  return t;
}

// The 9600 button opens the radio group and no later row carries kGroup, so a second set of radio
// buttons added below would need kGroup on its first one to stay independent. Both combos are
// kSorted, unlike the model list of the main window: entries appear in text order, "COM10" before
// "COM2", so a list index does not tell the order in which they were added.
const DialogTemplate& BaudRateTemplate() {
  static const DialogTemplate t{
      IDD_BAUD_RATE,
      "BaudRate",
      187,
      94,
      "System",
      10,
      kWsSysMenu | kWsModalFrame,
      {
          {IDOK, ControlKind::DefPushButton, "OK", 68, 74, 50, 14, kTab},
          {IDC_BAUD_9600, ControlKind::RadioButton, "9600 bps", 39, 16, 46, 10, kGroupTab},
          {IDC_BAUD_19200, ControlKind::RadioButton, "19200 bps", 108, 16, 50, 10, kNone},
          {IDC_BAUD_38400, ControlKind::RadioButton, "38400 bps", 39, 28, 50, 10, kNone},
          {IDC_BAUD_115200, ControlKind::RadioButton, "115200 bps", 108, 28, 54, 10, kNone},
          {IDC_BAUD_COM_PORT, ControlKind::ComboDropDown, "", 48, 53, 36, 40,
           kTab | kSorted | kVScroll},
          {IDC_BAUD_RATE_GROUP, ControlKind::GroupBox, "串口波特率：", 15, 7, 158, 34, kNone},
          {IDC_BAUD_COM_GROUP, ControlKind::GroupBox, "串口选择：", 15, 43, 76, 26, kNone},
          {IDC_BAUD_LPT_GROUP, ControlKind::GroupBox, "并口选择：", 97, 43, 76, 26, kNone},
          {IDC_BAUD_LPT_PORT, ControlKind::ComboDropDown, "", 130, 53, 36, 40,
           kTab | kSorted | kVScroll},
      }};
  return t;
}

// An entry holds a caption, a command id and its children. The top entries have id 0 because they
// only open a submenu; the entries inside carry the command and an empty child list.
const MenuTemplate& ChineseMenu() {
  static const MenuTemplate m{
      IDR_MENU_CHINESE,
      {
          {"设置",
           0,
           {{"钱箱功能设置", ID_DRAWER_FUNCTION_SET, {}}, {"波特率设置", ID_SET_BAUD_RATE, {}}}},
          {"帮助", 0, {{"关于", ID_ABOUT, {}}}},
      }};
  return m;
}

// Has the same structure and command ids as ChineseMenu, so one handler per command serves both
// languages. A command added to one menu has to be added to the other, or it is out of reach after
// a language switch.
const MenuTemplate& EnglishMenu() {
  static const MenuTemplate m{IDR_MENU_ENGLISH,
                              {
                                  {"Set",
                                   0,
                                   {{"DrawerFunctionSet", ID_DRAWER_FUNCTION_SET, {}},
                                    {"SetBaudRate", ID_SET_BAUD_RATE, {}}}},
                                  {"Help", 0, {{"About", ID_ABOUT, {}}}},
                              }};
  return m;
}

}  // namespace tillora
