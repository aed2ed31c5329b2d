// The port settings window: the serial baud rate and the names of the serial and parallel ports.
#pragma once

#include <cstdint>
#include <string>

#include "dialogkit/dialog.h"

namespace tillora {

class CBaudRateDlg : public dk::CDialog {
 public:
  CBaudRateDlg();
  ~CBaudRateDlg() override;

  std::int32_t m_baudIndex = -1;  // 0 9600, 1 19200, 2 38400, 3 115200; -1 none checked
  std::string m_comPort;
  std::string m_lptPort;

  void DoDataExchange(dk::CDataExchange* pDX) override;
  bool OnInitDialog() override;

  // The baud rate of a radio index, 0 for an index outside the table.
  static std::uint32_t BaudRateOf(std::int32_t index);
  // The radio index of a baud rate, -1 for a rate outside the table.
  static std::int32_t IndexOf(std::uint32_t baudRate);
};

}  // namespace tillora
