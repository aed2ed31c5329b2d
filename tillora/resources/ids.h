// Every resource id of the printer utility: windows, menus, the icon, controls, menu commands and
// the string table. The templates and the code use these names only. Secondary windows prefix
// their controls with the window's name, because the same number stands for different controls
// there (1000 is the model combo of the main window and the COM combo of the port settings).
#pragma once

namespace tillora {

// Windows, menus and the icon.
enum : int {
  IDD_ABOUTBOX = 100,
  IDD_MAIN = 102,
  IDR_MAINFRAME = 128,  // the program's icon
  IDD_STATUS = 129,
  IDR_MENU_CHINESE = 131,
  IDD_DRAWER_SET = 132,
  IDD_BAUD_RATE = 133,
  IDR_MENU_ENGLISH = 134,
};

// Controls of the main window. Its hidden Exit button is the framework's cancel button.
enum : int {
  IDC_MODEL = 1000,
  IDC_PRINT = 1001,
  IDC_PRINTER_IP = 1003,
  IDC_CONNECT_TEST = 1004,
  IDC_NEW_IP = 1005,
  IDC_SET_IP = 1006,
  IDC_CONTENT = 1009,
  IDC_CUTTER = 1015,
  IDC_STATE = 1016,
  IDC_NEW_ID = 1017,
  IDC_SET_ID = 1018,
  IDC_HEX = 1020,
  IDC_BARCODE_TYPE = 1037,
  IDC_PRINT_BARCODE = 1038,
  IDC_OPEN_DRAWER = 1042,
  IDC_PORT_ENET = 1043,
  IDC_PORT_COM = 1044,
  IDC_PORT_LPT = 1045,
  IDC_PORT_USB = 1046,
  IDC_REPEAT = 1047,
  IDC_COMPUTER_IP = 1048,
  IDC_REFRESH = 1049,
  IDC_HEIGHT = 1050,
  IDC_MODEL_LABEL = 1051,
  IDC_PORT_LABEL = 1052,
  IDC_COMPUTER_IP_LABEL = 1053,
  IDC_NEW_IP_LABEL = 1054,
  IDC_NEW_ID_LABEL = 1055,
  IDC_PRINTER_IP_LABEL = 1056,
  IDC_BARCODE_TYPE_LABEL = 1057,
  IDC_CONTENT_LABEL = 1058,
  IDC_REPEAT_LABEL = 1059,
  IDC_HEIGHT_LABEL = 1063,
  IDC_SWITCH_LANGUAGE = 1069,
  IDC_TRADITIONAL_TEST = 1073,
};

// Menu commands of both menus.
enum : int {
  ID_DRAWER_FUNCTION_SET = 1027,
  ID_ABOUT = 32771,
  ID_SET_BAUD_RATE = 32772,
};

// Controls of the About box (OK is the framework's OK button).
enum : int {
  IDC_ABOUT_NOTICE = 1065,
};

// Controls of the status monitor (Exit is the framework's cancel button).
enum : int {
  IDC_STATUS_START = 1021,
  IDC_STATUS_DRAWER_OPENED = 1027,
  IDC_STATUS_CUT_PAPER = 1028,
  IDC_STATUS_COVER_OPENED = 1029,
  IDC_STATUS_SYSTEM_BUSY = 1030,
  IDC_STATUS_MOVE_PAPER = 1031,
  IDC_STATUS_PAPERLESS = 1034,
  IDC_STATUS_STOP = 1035,
};

// Controls of the drawer/buzzer mode window (OK is the framework's OK button).
enum : int {
  IDC_DRAWER_DEFAULT = 1039,
  IDC_DRAWER_RING_PAPERLESS = 1040,
  IDC_DRAWER_RING_PRINT_PAPERLESS = 1041,
  IDC_DRAWER_MODE_LABEL = 1068,
};

// Controls of the port settings window (OK is the framework's OK button).
enum : int {
  IDC_BAUD_COM_PORT = 1000,
  IDC_BAUD_9600 = 1039,
  IDC_BAUD_19200 = 1040,
  IDC_BAUD_38400 = 1041,
  IDC_BAUD_115200 = 1046,
  IDC_BAUD_LPT_PORT = 1075,
  IDC_BAUD_RATE_GROUP = 1076,
  IDC_BAUD_COM_GROUP = 1077,
  IDC_BAUD_LPT_GROUP = 1078,
};

// The string table. Window texts come in pairs: the Chinese text at an even id, the English one
// at the next odd id.
enum : int {
  IDS_ABOUTBOX = 101,
  IDS_SOCKETS_INIT_FAILED = 103,
  // Barcode samples as hexadecimal text (HEX ticked) ...
  IDS_SAMPLE_HEX_UPC_A = 105,
  IDS_SAMPLE_HEX_EAN13 = 106,
  IDS_SAMPLE_HEX_EAN8 = 107,
  IDS_SAMPLE_HEX_CODE39 = 108,
  IDS_SAMPLE_HEX_ITF = 109,
  IDS_SAMPLE_HEX_CODABAR = 110,
  IDS_SAMPLE_HEX_CODE128 = 111,
  // ... and as plain text.
  IDS_SAMPLE_UPC_A = 112,
  IDS_SAMPLE_EAN13 = 113,
  IDS_SAMPLE_EAN8 = 114,
  IDS_SAMPLE_CODE39 = 115,
  IDS_SAMPLE_ITF = 116,
  IDS_SAMPLE_CODABAR = 117,
  IDS_SAMPLE_CODE128 = 118,
  IDS_MODEL_LABEL_ZH = 120,
  IDS_MODEL_LABEL_EN = 121,
  IDS_PORT_LABEL_ZH = 122,
  IDS_PORT_LABEL_EN = 123,
  IDS_COMPUTER_IP_LABEL_ZH = 124,
  IDS_COMPUTER_IP_LABEL_EN = 125,
  IDS_REFRESH_ZH = 126,
  IDS_REFRESH_EN = 127,
  IDS_NEW_IP_LABEL_ZH = 128,
  IDS_NEW_IP_LABEL_EN = 129,
  IDS_SET_IP_ZH = 130,
  IDS_SET_IP_EN = 131,
  IDS_NEW_ID_LABEL_ZH = 132,
  IDS_NEW_ID_LABEL_EN = 133,
  IDS_SET_ID_ZH = 134,
  IDS_SET_ID_EN = 135,
  IDS_PRINTER_IP_LABEL_ZH = 136,
  IDS_PRINTER_IP_LABEL_EN = 137,
  IDS_CONNECT_TEST_ZH = 138,
  IDS_CONNECT_TEST_EN = 139,
  IDS_BARCODE_TYPE_LABEL_ZH = 140,
  IDS_BARCODE_TYPE_LABEL_EN = 141,
  IDS_HEIGHT_LABEL_ZH = 142,
  IDS_HEIGHT_LABEL_EN = 143,
  IDS_PRINT_BARCODE_ZH = 144,
  IDS_PRINT_BARCODE_EN = 145,
  IDS_CONTENT_LABEL_ZH = 146,
  IDS_CONTENT_LABEL_EN = 147,
  IDS_HEX_ZH = 148,
  IDS_HEX_EN = 149,
  IDS_REPEAT_LABEL_ZH = 150,
  IDS_REPEAT_LABEL_EN = 151,
  IDS_PRINT_ZH = 152,
  IDS_PRINT_EN = 153,
  IDS_OPEN_DRAWER_ZH = 154,
  IDS_OPEN_DRAWER_EN = 155,
  IDS_CUTTER_ZH = 156,
  IDS_CUTTER_EN = 157,
  IDS_STATE_ZH = 158,
  IDS_STATE_EN = 159,
  IDS_EXIT_ZH = 160,
  IDS_EXIT_EN = 161,
  IDS_PORT_ENET_ZH = 162,
  IDS_PORT_ENET_EN = 163,
  IDS_PORT_COM_ZH = 164,
  IDS_PORT_COM_EN = 165,
  IDS_PORT_LPT_ZH = 166,
  IDS_PORT_LPT_EN = 167,
  IDS_WELCOME_ZH = 168,
  IDS_WELCOME_EN = 169,
  // The language switch names the other language: "English" while the window is Chinese.
  IDS_SWITCH_TO_ENGLISH = 170,
  IDS_SWITCH_TO_CHINESE = 171,
  IDS_TEST_PAGE_END_HEX = 175,
  // The Traditional Chinese test button breaks the even/odd pattern.
  IDS_TRADITIONAL_TEST_EN = 176,
  IDS_TRADITIONAL_TEST_ZH = 177,
};

}  // namespace tillora
