// The About box (template 100): the program's icon, its version and the maker's notice.
#pragma once

#include "dialogkit/dialog.h"

namespace quellin {

class CAboutDlg : public dk::CDialog {
 public:
  explicit CAboutDlg(dk::CDialog* parent = nullptr);
  bool OnInitDialog() override;
};

}  // namespace quellin
