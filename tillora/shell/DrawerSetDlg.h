// The drawer/buzzer mode window: three modes, OK to send, Esc or the close box to leave.
#pragma once

#include <cstdint>

#include "dialogkit/dialog.h"

namespace tillora {

class CDrawerSetDlg : public dk::CDialog {
 public:
  CDrawerSetDlg();
  ~CDrawerSetDlg() override;

  // 0 Default, 1 ring when out of paper, 2 ring on printing and when out of paper; -1 none.
  std::int32_t m_mode = 0;

  void DoDataExchange(dk::CDataExchange* pDX) override;
  bool OnInitDialog() override;
};

}  // namespace tillora
