// Dialog templates and menus of the printer utility.
#pragma once

#include "dialogkit/template.h"

const dk::DialogTemplate& AboutTemplate();      // 100
const dk::DialogTemplate& MainTemplate();       // 102
const dk::DialogTemplate& StatusTemplate();     // 129
const dk::DialogTemplate& DrawerSetTemplate();  // 132
const dk::DialogTemplate& BaudRateTemplate();   // 133
const dk::MenuTemplate& ChineseMenu();          // 131
const dk::MenuTemplate& EnglishMenu();          // 134

// Menu command ids.
constexpr int ID_DRAWER_FUNCTION_SET = 1027;
constexpr int ID_SET_BAUD_RATE = 32772;
constexpr int ID_ABOUT = 32771;
