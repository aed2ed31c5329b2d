// The window templates of the Bluetooth tool: 102 (the main window) and 100 (About).
#pragma once

#include "dialogkit/template.h"

namespace quellin {

// Controls of template 102.
enum : int {
  IDC_TITLE = 1000,
  IDC_PORT = 1001,
  IDC_BAUD = 1002,
  IDC_CONNECTION = 1003,
  IDC_NAME = 1004,
  IDC_PASSWORD = 1005,
  IDC_NAME_SET = 1006,
  IDC_PASSWORD_SET = 1007,
  IDC_PASSWORD_QUERY = 1008,
  IDC_BAUD_LABEL = 1009,
  IDC_EXIT = 1010,
  // The labels in front of the port combo and the two edits: ids so that the controls can name
  // them as their labels.
  IDC_PORT_LABEL = 1011,
  IDC_NAME_LABEL = 1012,
  IDC_PASSWORD_LABEL = 1013,
};

constexpr int IDR_MAINFRAME = 128;  // the program's icon

const dk::DialogTemplate& MainTemplate();   // 102
const dk::DialogTemplate& AboutTemplate();  // 100

}  // namespace quellin
