// The About box: the program's icon, a one-line notice and OK.
#pragma once

#include "dialogkit/dialog.h"

namespace tillora {

class CPosAboutDlg : public dk::CDialog {
 public:
  explicit CPosAboutDlg(dk::CDialog* parent);
  bool OnInitDialog() override;
};

}  // namespace tillora
