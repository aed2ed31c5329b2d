// The status monitor: polls a network printer with ESC v about ten times a second and shows
// six of its status flags as check boxes.
#pragma once

#include <cstdint>
#include <optional>

#include "dialogkit/dialog.h"
#include "tillora/links/NetLink.h"
#include "tillora/status/StatusRead.h"

namespace tillora {

class CStatusDlg : public dk::CDialog {
 public:
  // address: first dotted field in the most significant byte, as the IP address control gives it.
  explicit CStatusDlg(std::uint32_t address, dk::CDialog* parent = nullptr);
  ~CStatusDlg() override;

  void DoDataExchange(dk::CDataExchange* pDX) override;
  bool PreTranslateMessage(const dk::KeyMessage& msg) override;
  bool OnInitDialog() override;

  void OnStartMonitor();
  void OnTimer(unsigned id) override;
  void OnStopMonitor();

  CNetLink m_link;  // connected from a successful start until the window object goes
  const std::uint32_t m_printerAddress;

 private:
  void EnableBoxes(bool enable);
  platform::Clock& m_clock;  // the process clock when the window was made: every wait and time
  StatusReader m_reader;
  // Monotonic time of the successful start or of the last full answer since.
  std::uint64_t m_lastAnswerMs = 0;
};

}  // namespace tillora
