// Dialog templates and menus of the printer utility.
#pragma once

#include "dialogkit/template.h"
#include "tillora/resources/ids.h"

namespace tillora {

const dk::DialogTemplate& AboutTemplate();      // IDD_ABOUTBOX
const dk::DialogTemplate& MainTemplate();       // IDD_MAIN
const dk::DialogTemplate& StatusTemplate();     // IDD_STATUS
const dk::DialogTemplate& DrawerSetTemplate();  // IDD_DRAWER_SET
const dk::DialogTemplate& BaudRateTemplate();   // IDD_BAUD_RATE
const dk::MenuTemplate& ChineseMenu();          // IDR_MENU_CHINESE
const dk::MenuTemplate& EnglishMenu();          // IDR_MENU_ENGLISH

}  // namespace tillora
