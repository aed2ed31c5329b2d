// The Bluetooth tool's window (template 102): the port choice, the Connection toggle, the three
// module commands and Exit. The link it works on is program-wide (quellin/links/LinkState.h).
#pragma once

#include <QIcon>
#include <span>
#include <string>

#include "dialogkit/dialog.h"
#include "quellin/protocol/ModuleCommands.h"

class QComboBox;

namespace quellin {

struct WindowRules;

class CMyDlg : public dk::CDialog {
 public:
  explicit CMyDlg(dk::CDialog* parent = nullptr);

  bool OnInitDialog() override;
  void DoDataExchange(dk::CDataExchange* pDX) override;
  void OnSysCommand(unsigned id) override;  // the About entry

  // Message table. Defined in the file of their subsystem: Connection.cpp, CommandHandlers.cpp.
  void OnConnection();            // 1003: connect or disconnect
  void OnNameSet();               // 1006
  void OnPasswordSet();           // 1007
  void OnPairingPasswordQuery();  // 1008
  void OnExit();                  // 1010

  QComboBox* m_baudCombo = nullptr;  // 1002
  QComboBox* m_portCombo = nullptr;  // 1001
  std::string m_name;                // 1004
  std::string m_password;            // 1005
  QIcon m_hIcon;

  // How long the module's answer to the query is waited for, and the pause that ends it early.
  static constexpr unsigned kAnswerWindowMs = 1000;
  static constexpr unsigned kAnswerQuietMs = 100;

 private:
  bool OpenUsb();
  bool OpenSerial(const std::string& port, const std::string& baud);
  void ApplyRules(const WindowRules& rules, bool touchBaudVisibility);
  void ReconnectLink();  // the Connection handler twice: close, then open again
  void SendSetting(const Bytes& command);
  bool Written(bool whole);  // reports a write that did not go out whole
  void ShowModuleAnswer(std::span<const std::uint8_t> answer);
};

}  // namespace quellin
