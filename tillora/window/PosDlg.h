// The main window of the printer utility: every choice the command handlers read, and the
// handlers themselves (defined in the folder of the subsystem each belongs to). The declaration
// lives apart from the shell so that those folders see the window without depending on the shell.
#pragma once

#include <cstdint>
#include <string>

#include "dialogkit/dialog.h"
#include "tillora/links/PrinterLink.h"
#include "tillora/links/UsbLink.h"

namespace tillora {

class CPosDlg : public dk::CDialog {
 public:
  // Range of the repeat count (not 65535: the window has always accepted up to 65565).
  static constexpr std::int32_t kRepeatMin = 1;
  static constexpr std::int32_t kRepeatMax = 65565;

  CPosDlg();
  ~CPosDlg() override;

  // Members in the window's order.
  std::string m_content;
  std::int32_t m_portRadio = 0;
  std::int32_t m_repeatCount = 0;
  std::int32_t m_barHeight = 0;
  std::string m_lptName;
  std::string m_comName;
  std::uint32_t m_baudRate = 0;
  CUsbLink m_usbLink;  // kept open between text prints, closed on device change
  PortKind m_portKind = PortKind::Enet;
  std::string m_model;

  // Framework overrides.
  void DoDataExchange(dk::CDataExchange* pDX) override;
  bool PreTranslateMessage(const dk::KeyMessage& msg) override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnSysCommand(unsigned id) override;

  // A device was added or removed (udev); closes the kept USB link when its printer has gone.
  void OnDeviceChange();

  // shell/
  void OnAbout();
  void OnModelSelChange();
  void OnModelKillFocus();
  void OnSwitchLanguage();
  void OnPortEnet();
  void OnPortCom();
  void OnPortLpt();
  void OnPortUsb();
  void OnSetBaudRate();

  // commands/
  void OnPrint();
  void OnContentChange();
  void OnCutter();
  void OnOpDrawer();
  void OnDrawerFunctionSet();
  void OnSelchangeBarCodeType();
  void OnPrintBarCode();
  void OnKillfocusHeight();
  void OnTraditionalChineseTest();

  // netconfig/
  void OnConnectTest();
  void OnRefresh();
  void OnSetIP();
  void OnSetID();
  void OnIdFieldChanged();

  // status/
  void OnState();

 private:
  void ApplyPortKind(PortKind kind, bool checkBeforeExchange);
};

}  // namespace tillora
