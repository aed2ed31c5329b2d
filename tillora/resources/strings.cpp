#include "tillora/resources/strings.h"

#include <map>

namespace {

const std::map<int, std::string>& Table() {
  static const std::map<int, std::string> table = {
      {101, "关于 Tillora(&A)..."},
      {103, "Windows 通信端口初始化失败。"},
      // Barcode samples: the hexadecimal form (HEX ticked) and the plain form of the same data.
      {105, "37 31 30 31 32 33 34 35 36 37 38"},
      {106, "34 37 31 30 31 32 33 34 35 36 37 38"},
      {107, "34 37 31 30 31 32 33"},
      {108, "30 31 32 33 34"},
      {109, "31 32 33 34 35 36"},
      {110, "41 31 32 33 34 35 36 41"},
      {111, "7b 42 32 33 34 35 36"},
      {112, "7 1 0 1 2 3 4 5 6 7 8"},
      {113, "4 7 1 0 1 2 3 4 5 6 7 8"},
      {114, "4 7 1 0 1 2 3"},
      {115, "0 1 2 3 4"},
      {116, "1 2 3 4 5 6"},
      {117, "A 1 2 3 4 5 6 A"},
      {118, "123 66 2 3 4 5 6"},
      {120, "选择类型:"},
      {121, "SelectType:"},
      {122, "选择端口:"},
      {123, "SelectPort:"},
      {124, "电脑IP为:"},
      {125, "ComputerIp:"},
      {126, "刷新"},
      {127, "Refresh"},
      {128, "重设打印机IP为:"},
      {129, "ResetPrinterIp:"},
      {130, "设置IP"},
      {131, "SetIP"},
      {132, "以太网新ID后四位:"},
      {133, "LastFourMACAddress:"},
      {134, "设置ID"},
      {135, "SetID"},
      {136, "当前打印机IP为:"},
      {137, "PrinterCurrentIP:"},
      {138, "连接测试"},
      {139, "ConnectTest"},
      {140, "选择条码类型:"},
      {141, "SelectBarCodeType:"},
      {142, "码高"},
      {143, "Height"},
      {144, "打印条码"},
      {145, "PrintBarCode"},
      {146, "打印内容:"},
      {147, "PrintContent:"},
      {148, "十六进制"},
      {149, "HEX"},
      {150, "重复次数:"},
      {151, "RepeatTime:"},
      {152, "打印"},
      {153, "Print"},
      {154, "开钱箱"},
      {155, "OpDrawer"},
      {156, "切纸"},
      {157, "Cutter"},
      {158, "状态"},
      {159, "State"},
      {160, "退出"},
      {161, "Exit"},
      {162, "网口"},
      {163, "Enet"},
      {164, "串口"},
      {165, "COM"},
      {166, "并口"},
      {167, "LPT"},
      {168, "欢迎使用专业POS票据打印机公司生产的针打，热敏系列打印机!"},
      {169,
       "Welcome to use the impact and thermal printer manufactured by professional POS receipt "
       "printer company!"},
      {170, "English"},
      {171, "中文简体"},
      // The test page's closing part as hexadecimal text: LF LF, ESC ! 20 (double width),
      // "*** completed ***", LF x3, GS V 66 0 (feed to the cutter and cut), ESC @, LF.
      {175, "0A0A1B21202A2A2A20636F6D706C65746564202A2A2A0A0A0A1D5642001B400A"},
      {176, "TraditionalChineseTest"},
      {177, "繁体测试"},
  };
  return table;
}

}  // namespace

const std::string& LoadString(int id) {
  static const std::string empty;
  const auto& table = Table();
  auto it = table.find(id);
  return it == table.end() ? empty : it->second;
}

const WindowText kWindowTexts[] = {
    {1051, 120, 121}, {1052, 122, 123}, {1053, 124, 125}, {1049, 126, 127}, {1054, 128, 129},
    {1006, 130, 131}, {1055, 132, 133}, {1018, 134, 135}, {1056, 136, 137}, {1004, 138, 139},
    {1057, 140, 141}, {1063, 142, 143}, {1038, 144, 145}, {1001, 152, 153}, {1042, 154, 155},
    {1015, 156, 157}, {1016, 158, 159}, {2, 160, 161},    {1058, 146, 147}, {1020, 148, 149},
    {1059, 150, 151}, {1043, 162, 163}, {1044, 164, 165}, {1045, 166, 167}, {1069, 170, 171},
};
const int kWindowTextCount = sizeof(kWindowTexts) / sizeof(kWindowTexts[0]);
const WindowText kTraditionalTestText = {1073, 177, 176};
