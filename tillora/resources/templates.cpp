#include "tillora/resources/templates.h"

using namespace dk;

namespace {

constexpr std::uint32_t kTab = kTabStop;
constexpr std::uint32_t kGroupTab = kGroup | kTabStop;
// The framework's static text starts a group of its own.
constexpr std::uint32_t kStatic = kGroup;

}  // namespace

const DialogTemplate& AboutTemplate() {
  static const DialogTemplate t{
      100,
      "AboutBox",
      164,
      80,
      "宋体",
      9,
      kWsSysMenu | kWsModalFrame,
      {
          {-1, ControlKind::Icon, "", 10, 25, 20, 20, kStatic},
          {1065, ControlKind::Label, "", 47, 31, 110, 8, kStatic},
          {1, ControlKind::DefPushButton, "确定", 107, 59, 50, 14, kGroupTab},
      }};
  return t;
}

const DialogTemplate& MainTemplate() {
  static const DialogTemplate t{
      102,
      "POS",
      458,
      201,
      "宋体",
      10,
      kWsSysMenu | kWsMinimizeBox | kWsModalFrame | kWsAppWindow,
      {
          {2, ControlKind::PushButton, "退出", 225, 35, 24, 14, kTab | kHidden},
          {1056, ControlKind::Label, "打印机当前IP为:", 9, 90, 75, 8, kStatic},
          {1003, ControlKind::IpAddress, "", 89, 86, 100, 15, kTab},
          {1004, ControlKind::PushButton, "连接测试", 195, 86, 57, 12, kTab},
          {1054, ControlKind::Label, "重设打印机IP为:", 9, 118, 65, 8, kStatic},
          {1005, ControlKind::IpAddress, "", 89, 113, 100, 15, kTab},
          {1006, ControlKind::PushButton, "设置IP", 195, 113, 57, 12, kTab},
          {1009, ControlKind::Edit, "", 269, 23, 179, 117,
           kTab | kMultiLine | kVScroll | kWantReturn | kBorder},
          {1001, ControlKind::PushButton, "打印", 275, 146, 36, 14, kTab},
          {1015, ControlKind::PushButton, "切纸", 407, 146, 36, 14, kTab},
          {1058, ControlKind::Label, "打印内容:", 269, 13, 53, 8, kStatic},
          {1016, ControlKind::PushButton, "状态", 407, 164, 36, 14, kTab},
          {1055, ControlKind::Label, "以太网新ID后四位:", 9, 144, 79, 8, kStatic},
          {1017, ControlKind::IpAddress, "", 89, 139, 100, 15, kTab},
          {1018, ControlKind::PushButton, "设置ID", 195, 139, 57, 12, kTab},
          {1051, ControlKind::Label, "选择型号:", 9, 12, 44, 8, kStatic},
          // Not sorted: the models are listed in the order they are added, so entry 0 is the
          // model without a cutter, which the Cutter button's rule counts on.
          {1000, ControlKind::ComboDropDown, "", 89, 9, 100, 50, kTab | kVScroll},
          {1057, ControlKind::Label, "选择条码类型:", 9, 168, 74, 8, kStatic},
          {1037, ControlKind::ComboDropDown, "", 89, 166, 59, 61, kTab | kVScroll},
          {1038, ControlKind::PushButton, "打印条码", 195, 166, 57, 12, kTab},
          {1020, ControlKind::CheckBox, "十六进制", 331, 12, 48, 10, kTab},
          {1042, ControlKind::PushButton, "开钱箱", 341, 146, 36, 14, kTab},
          {1043, ControlKind::RadioButton, "网口", 89, 35, 31, 10, kGroupTab},
          {1052, ControlKind::Label, "选择端口:", 9, 35, 46, 8, kStatic},
          {1044, ControlKind::RadioButton, "串口", 120, 35, 31, 10, kTab},
          {1045, ControlKind::RadioButton, "并口", 151, 35, 31, 10, kTab},
          {1046, ControlKind::RadioButton, "USB", 182, 35, 31, 10, kTab},
          {1047, ControlKind::Edit, "", 426, 10, 20, 12, kTab | kAutoHScroll | kBorder},
          {1059, ControlKind::Label, "重复次数", 378, 13, 43, 9, kStatic | kCentered},
          {1053, ControlKind::Label, "电脑IP为:", 9, 62, 50, 8, kStatic},
          {1048, ControlKind::IpAddress, "", 89, 58, 100, 15, kTab},
          {1049, ControlKind::PushButton, "刷新", 195, 58, 57, 12, kTab},
          {1063, ControlKind::Label, "码高", 148, 168, 25, 8, kStatic | kCentered},
          {1050, ControlKind::Edit, "", 173, 166, 16, 12, kTab | kAutoHScroll | kBorder},
          {-1, ControlKind::GroupBox, "", 263, 1, 191, 184, kNone},
          {-1, ControlKind::GroupBox, "", 4, 1, 253, 184, kNone},
          {1069, ControlKind::PushButton, "切换版本", 195, 9, 57, 12, kTab},
          {1073, ControlKind::PushButton, "繁体测试", 275, 164, 102, 14, kTab},
      }};
  return t;
}

const DialogTemplate& StatusTemplate() {
  static const DialogTemplate t{
      129,
      "Status",
      181,
      128,
      "System",
      10,
      kWsSysMenu | kWsModalFrame,
      {
          {1034, ControlKind::CheckBox, "缺纸", 25, 22, 43, 8, kGroupTab},
          {1027, ControlKind::CheckBox, "钱箱开", 96, 22, 60, 8, kTab},
          {1031, ControlKind::CheckBox, "走纸", 25, 40, 50, 8, kTab},
          {1029, ControlKind::CheckBox, "面盖开", 96, 40, 59, 8, kTab},
          {1028, ControlKind::CheckBox, "切纸", 25, 58, 44, 8, kTab},
          {1030, ControlKind::CheckBox, "系统忙", 96, 58, 59, 8, kTab},
          {1021, ControlKind::PushButton, "开始监视", 17, 94, 48, 14, kGroupTab},
          {1035, ControlKind::PushButton, "停止监视", 67, 94, 48, 14, kTab},
          {2, ControlKind::PushButton, "退出", 117, 94, 48, 14, kTab},
      }};
  return t;
}

const DialogTemplate& DrawerSetTemplate() {
  static const DialogTemplate t{
      132,
      "ParameterSet",
      122,
      97,
      "System",
      10,
      kWsSysMenu | kWsModalFrame,
      {
          {1068, ControlKind::Label, "选择模式:", 22, 14, 50, 8, kStatic},
          {1039, ControlKind::RadioButton, "黙认模式", 22, 27, 59, 10, kGroupTab},
          {1040, ControlKind::RadioButton, "缺纸鸣叫", 22, 40, 93, 10, kNone},
          {1041, ControlKind::RadioButton, "打印与缺纸鸣叫", 22, 51, 93, 10, kNone},
          {1, ControlKind::DefPushButton, "OK", 48, 69, 26, 14, kGroupTab},
      }};
  return t;
}

const DialogTemplate& BaudRateTemplate() {
  static const DialogTemplate t{
      133,
      "BaudRate",
      187,
      94,
      "System",
      10,
      kWsSysMenu | kWsModalFrame,
      {
          {1, ControlKind::DefPushButton, "OK", 68, 74, 50, 14, kTab},
          {1039, ControlKind::RadioButton, "9600 bps", 39, 16, 46, 10, kGroupTab},
          {1040, ControlKind::RadioButton, "19200 bps", 108, 16, 50, 10, kNone},
          {1041, ControlKind::RadioButton, "38400 bps", 39, 28, 50, 10, kNone},
          {1046, ControlKind::RadioButton, "115200 bps", 108, 28, 54, 10, kNone},
          {1000, ControlKind::ComboDropDown, "", 48, 53, 36, 40, kTab | kSorted | kVScroll},
          {1076, ControlKind::GroupBox, "串口波特率：", 15, 7, 158, 34, kNone},
          {1077, ControlKind::GroupBox, "串口选择：", 15, 43, 76, 26, kNone},
          {1078, ControlKind::GroupBox, "并口选择：", 97, 43, 76, 26, kNone},
          {1075, ControlKind::ComboDropDown, "", 130, 53, 36, 40, kTab | kSorted | kVScroll},
      }};
  return t;
}

const MenuTemplate& ChineseMenu() {
  static const MenuTemplate m{
      131,
      {
          {"设置",
           0,
           {{"钱箱功能设置", ID_DRAWER_FUNCTION_SET, {}}, {"波特率设置", ID_SET_BAUD_RATE, {}}}},
          {"帮助", 0, {{"关于", ID_ABOUT, {}}}},
      }};
  return m;
}

const MenuTemplate& EnglishMenu() {
  static const MenuTemplate m{134,
                              {
                                  {"Set",
                                   0,
                                   {{"DrawerFunctionSet", ID_DRAWER_FUNCTION_SET, {}},
                                    {"SetBaudRate", ID_SET_BAUD_RATE, {}}}},
                                  {"Help", 0, {{"About", ID_ABOUT, {}}}},
                              }};
  return m;
}
