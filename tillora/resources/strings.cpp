/*
 * Keeps the main window's texts, the barcode samples and the test page ending in one map from id
 * to text, and ties controls to pairs of those ids. A row of kWindowTexts gives a control's
 * Chinese and English id, and LoadString turns the chosen id into the text. The map is built at
 * the first lookup and only read afterwards, so the references handed out stay valid until the
 * statics are destroyed at exit. An id without an entry yields an empty text and no error, so a
 * forgotten entry shows up as a blank control.
 */
#include "tillora/resources/strings.h"

#include <map>

#include "dialogkit/dialog.h"
#include "tillora/resources/ids.h"

namespace tillora {

namespace {

// Being a static inside the function, the map is built by the first call, so lookups also work
// while other files' globals are still being initialized. If an id is listed twice, the map keeps
// one entry and drops the other without a compile error.
const std::map<int, std::string>& Table() {
  static const std::map<int, std::string> table = {
      {IDS_ABOUTBOX, "关于 Tillora(&A)..."},
      {IDS_SOCKETS_INIT_FAILED, "Windows 通信端口初始化失败。"},
      // Barcode samples: the hexadecimal form (HEX ticked) and the plain form of the same data.
      {IDS_SAMPLE_HEX_UPC_A, "37 31 30 31 32 33 34 35 36 37 38"},
      {IDS_SAMPLE_HEX_EAN13, "34 37 31 30 31 32 33 34 35 36 37 38"},
      {IDS_SAMPLE_HEX_EAN8, "34 37 31 30 31 32 33"},
      {IDS_SAMPLE_HEX_CODE39, "30 31 32 33 34"},
      {IDS_SAMPLE_HEX_ITF, "31 32 33 34 35 36"},
      {IDS_SAMPLE_HEX_CODABAR, "41 31 32 33 34 35 36 41"},
      {IDS_SAMPLE_HEX_CODE128, "7b 42 32 33 34 35 36"},
      {IDS_SAMPLE_UPC_A, "7 1 0 1 2 3 4 5 6 7 8"},
      {IDS_SAMPLE_EAN13, "4 7 1 0 1 2 3 4 5 6 7 8"},
      {IDS_SAMPLE_EAN8, "4 7 1 0 1 2 3"},
      {IDS_SAMPLE_CODE39, "0 1 2 3 4"},
      {IDS_SAMPLE_ITF, "1 2 3 4 5 6"},
      {IDS_SAMPLE_CODABAR, "A 1 2 3 4 5 6 A"},
      {IDS_SAMPLE_CODE128, "123 66 2 3 4 5 6"},
      {IDS_MODEL_LABEL_ZH, "选择类型:"},
      {IDS_MODEL_LABEL_EN, "SelectType:"},
      {IDS_PORT_LABEL_ZH, "选择端口:"},
      {IDS_PORT_LABEL_EN, "SelectPort:"},
      {IDS_COMPUTER_IP_LABEL_ZH, "电脑IP为:"},
      {IDS_COMPUTER_IP_LABEL_EN, "ComputerIp:"},
      {IDS_REFRESH_ZH, "刷新"},
      {IDS_REFRESH_EN, "Refresh"},
      {IDS_NEW_IP_LABEL_ZH, "重设打印机IP为:"},
      {IDS_NEW_IP_LABEL_EN, "ResetPrinterIp:"},
      {IDS_SET_IP_ZH, "设置IP"},
      {IDS_SET_IP_EN, "SetIP"},
      {IDS_NEW_ID_LABEL_ZH, "以太网新ID后四位:"},
      {IDS_NEW_ID_LABEL_EN, "LastFourMACAddress:"},
      {IDS_SET_ID_ZH, "设置ID"},
      {IDS_SET_ID_EN, "SetID"},
      {IDS_PRINTER_IP_LABEL_ZH, "当前打印机IP为:"},
      {IDS_PRINTER_IP_LABEL_EN, "PrinterCurrentIP:"},
      {IDS_CONNECT_TEST_ZH, "连接测试"},
      {IDS_CONNECT_TEST_EN, "ConnectTest"},
      {IDS_BARCODE_TYPE_LABEL_ZH, "选择条码类型:"},
      {IDS_BARCODE_TYPE_LABEL_EN, "SelectBarCodeType:"},
      {IDS_HEIGHT_LABEL_ZH, "码高"},
      {IDS_HEIGHT_LABEL_EN, "Height"},
      {IDS_PRINT_BARCODE_ZH, "打印条码"},
      {IDS_PRINT_BARCODE_EN, "PrintBarCode"},
      {IDS_CONTENT_LABEL_ZH, "打印内容:"},
      {IDS_CONTENT_LABEL_EN, "PrintContent:"},
      {IDS_HEX_ZH, "十六进制"},
      {IDS_HEX_EN, "HEX"},
      {IDS_REPEAT_LABEL_ZH, "重复次数:"},
      {IDS_REPEAT_LABEL_EN, "RepeatTime:"},
      {IDS_PRINT_ZH, "打印"},
      {IDS_PRINT_EN, "Print"},
      {IDS_OPEN_DRAWER_ZH, "开钱箱"},
      {IDS_OPEN_DRAWER_EN, "OpDrawer"},
      {IDS_CUTTER_ZH, "切纸"},
      {IDS_CUTTER_EN, "Cutter"},
      {IDS_STATE_ZH, "状态"},
      {IDS_STATE_EN, "State"},
      {IDS_EXIT_ZH, "退出"},
      {IDS_EXIT_EN, "Exit"},
      {IDS_PORT_ENET_ZH, "网口"},
      {IDS_PORT_ENET_EN, "Enet"},
      {IDS_PORT_COM_ZH, "串口"},
      {IDS_PORT_COM_EN, "COM"},
      {IDS_PORT_LPT_ZH, "并口"},
      {IDS_PORT_LPT_EN, "LPT"},
      {IDS_WELCOME_ZH, "欢迎使用专业POS票据打印机公司生产的针打，热敏系列打印机!"},
      {IDS_WELCOME_EN,
       "Welcome to use the impact and thermal printer manufactured by professional POS receipt "
       "printer company!"},
      {IDS_SWITCH_TO_ENGLISH, "English"},
      {IDS_SWITCH_TO_CHINESE, "中文简体"},
      // The test page's closing part as hexadecimal text: LF LF, ESC ! 20 (double width),
      // "*** completed ***", LF x3, GS V 66 0 (feed to the cutter and cut), ESC @, LF.
      {IDS_TEST_PAGE_END_HEX, "0A0A1B21202A2A2A20636F6D706C65746564202A2A2A0A0A0A1D5642001B400A"},
      {IDS_TRADITIONAL_TEST_EN, "TraditionalChineseTest"},
      {IDS_TRADITIONAL_TEST_ZH, "繁体测试"},
  };
  return table;
}

}  // namespace

const std::string& LoadString(int id) {
  // Static because a reference to it is returned; a local string would be gone by the time the
  // caller reads it.
  static const std::string empty;
  const auto& table = Table();
  auto it = table.find(id);
  return it == table.end() ? empty : it->second;
}

// The ids are filled in by position, Chinese before English; swapping them compiles but shows the
// wrong language. IDC_PORT_USB has no row, so a pass over this table leaves its caption "USB" as
// the template sets it.
const WindowText kWindowTexts[] = {
    {IDC_MODEL_LABEL, IDS_MODEL_LABEL_ZH, IDS_MODEL_LABEL_EN},
    {IDC_PORT_LABEL, IDS_PORT_LABEL_ZH, IDS_PORT_LABEL_EN},
    {IDC_COMPUTER_IP_LABEL, IDS_COMPUTER_IP_LABEL_ZH, IDS_COMPUTER_IP_LABEL_EN},
    {IDC_REFRESH, IDS_REFRESH_ZH, IDS_REFRESH_EN},
    {IDC_NEW_IP_LABEL, IDS_NEW_IP_LABEL_ZH, IDS_NEW_IP_LABEL_EN},
    {IDC_SET_IP, IDS_SET_IP_ZH, IDS_SET_IP_EN},
    {IDC_NEW_ID_LABEL, IDS_NEW_ID_LABEL_ZH, IDS_NEW_ID_LABEL_EN},
    {IDC_SET_ID, IDS_SET_ID_ZH, IDS_SET_ID_EN},
    {IDC_PRINTER_IP_LABEL, IDS_PRINTER_IP_LABEL_ZH, IDS_PRINTER_IP_LABEL_EN},
    {IDC_CONNECT_TEST, IDS_CONNECT_TEST_ZH, IDS_CONNECT_TEST_EN},
    {IDC_BARCODE_TYPE_LABEL, IDS_BARCODE_TYPE_LABEL_ZH, IDS_BARCODE_TYPE_LABEL_EN},
    {IDC_HEIGHT_LABEL, IDS_HEIGHT_LABEL_ZH, IDS_HEIGHT_LABEL_EN},
    {IDC_PRINT_BARCODE, IDS_PRINT_BARCODE_ZH, IDS_PRINT_BARCODE_EN},
    {IDC_PRINT, IDS_PRINT_ZH, IDS_PRINT_EN},
    {IDC_OPEN_DRAWER, IDS_OPEN_DRAWER_ZH, IDS_OPEN_DRAWER_EN},
    {IDC_CUTTER, IDS_CUTTER_ZH, IDS_CUTTER_EN},
    {IDC_STATE, IDS_STATE_ZH, IDS_STATE_EN},
    {dk::IDCANCEL, IDS_EXIT_ZH, IDS_EXIT_EN},
    {IDC_CONTENT_LABEL, IDS_CONTENT_LABEL_ZH, IDS_CONTENT_LABEL_EN},
    {IDC_HEX, IDS_HEX_ZH, IDS_HEX_EN},
    {IDC_REPEAT_LABEL, IDS_REPEAT_LABEL_ZH, IDS_REPEAT_LABEL_EN},
    {IDC_PORT_ENET, IDS_PORT_ENET_ZH, IDS_PORT_ENET_EN},
    {IDC_PORT_COM, IDS_PORT_COM_ZH, IDS_PORT_COM_EN},
    {IDC_PORT_LPT, IDS_PORT_LPT_ZH, IDS_PORT_LPT_EN},
    {IDC_SWITCH_LANGUAGE, IDS_SWITCH_TO_ENGLISH, IDS_SWITCH_TO_CHINESE},
};
// Computed here because the header declares the array without a size, so sizeof works only where
// the rows are visible. Added rows are counted by themselves: with 4-byte ints a row takes 12
// bytes, and 300 / 12 gives the present 25.
const int kWindowTextCount = sizeof(kWindowTexts) / sizeof(kWindowTexts[0]);
// Kept apart so that a loop over kWindowTexts does not touch this button. Both ids are stored
// because one cannot be derived from the other here: the Chinese id 177 plus 1 would be 178, which
// the table does not have, and the button would turn blank.
const WindowText kTraditionalTestText = {IDC_TRADITIONAL_TEST, IDS_TRADITIONAL_TEST_ZH,
                                         IDS_TRADITIONAL_TEST_EN};

}  // namespace tillora
