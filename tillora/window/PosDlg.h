// The main window of the printer utility: every choice its handlers read into the procedures'
// requests, and the handlers themselves (all defined in shell/).
#pragma once

#include <cstdint>
#include <string>

#include "dialogkit/dialog.h"
#include "tillora/links/PrinterLink.h"
#include "tillora/links/UsbLink.h"

namespace tillora {

class CPosDlg : public dk::CDialog {
 public:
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

  // The window itself.
  void OnAbout();
  void OnModelSelChange();
  void OnModelKillFocus();
  void OnSwitchLanguage();
  void OnPortEnet();
  void OnPortCom();
  void OnPortLpt();
  void OnPortUsb();
  void OnSetBaudRate();

  // Printing and device commands (CommandHandlers.cpp).
  void OnPrint();
  void OnContentChange();
  void OnCutter();
  void OnOpDrawer();
  void OnDrawerFunctionSet();
  void OnSelchangeBarCodeType();
  void OnPrintBarCode();
  void OnKillfocusHeight();
  void OnTraditionalChineseTest();

  // The network (NetconfigHandlers.cpp).
  void OnConnectTest();
  void OnRefresh();
  void OnSetIP();
  void OnSetID();

  // The status monitor (StatusDlg.cpp).
  void OnState();

 private:
  void ApplyPortKind(PortKind kind, bool checkBeforeExchange);
};

}  // namespace tillora
