#include "tillora/shell/PosDlg.h"

#include "dialogkit/ddx.h"
#include "dialogkit/ipaddress.h"
#include "tillora/hostnet/HostAdapter.h"
#include "tillora/resources/icon.h"
#include "tillora/resources/strings.h"
#include "tillora/resources/templates.h"
#include "tillora/shell/AboutDlg.h"
#include "tillora/shell/Lang.h"
#include "tillora/shell/PosApp.h"

namespace {

const dk::MessageEntry<CPosDlg> kMessageMap[] = {
    {1004, dk::Event::Clicked, &CPosDlg::OnConnectTest},
    {1001, dk::Event::Clicked, &CPosDlg::OnPrint},
    {1015, dk::Event::Clicked, &CPosDlg::OnCutter},
    {1006, dk::Event::Clicked, &CPosDlg::OnSetIP},
    {1017, dk::Event::IpFieldChanged, &CPosDlg::OnIdFieldChanged},
    {1016, dk::Event::Clicked, &CPosDlg::OnState},
    {1000, dk::Event::KillFocus, &CPosDlg::OnModelKillFocus},
    {1038, dk::Event::Clicked, &CPosDlg::OnPrintBarCode},
    {1009, dk::Event::Change, &CPosDlg::OnContentChange},
    {1037, dk::Event::SelChange, &CPosDlg::OnSelchangeBarCodeType},
    {ID_ABOUT, dk::Event::Command, &CPosDlg::OnAbout},
    {1000, dk::Event::SelChange, &CPosDlg::OnModelSelChange},
    {ID_DRAWER_FUNCTION_SET, dk::Event::Command, &CPosDlg::OnDrawerFunctionSet},
    {1042, dk::Event::Clicked, &CPosDlg::OnOpDrawer},
    {1044, dk::Event::Clicked, &CPosDlg::OnPortCom},
    {1045, dk::Event::Clicked, &CPosDlg::OnPortLpt},
    {1043, dk::Event::Clicked, &CPosDlg::OnPortEnet},
    {1046, dk::Event::Clicked, &CPosDlg::OnPortUsb},
    {ID_SET_BAUD_RATE, dk::Event::Command, &CPosDlg::OnSetBaudRate},
    {1018, dk::Event::Clicked, &CPosDlg::OnSetID},
    {1049, dk::Event::Clicked, &CPosDlg::OnRefresh},
    {1050, dk::Event::KillFocus, &CPosDlg::OnKillfocusHeight},
    {1069, dk::Event::Clicked, &CPosDlg::OnSwitchLanguage},
    {1073, dk::Event::Clicked, &CPosDlg::OnTraditionalChineseTest},
};

constexpr int kBarHeightMin = 0;
constexpr int kBarHeightMax = 255;

}  // namespace

CPosDlg::CPosDlg() : dk::CDialog(MainTemplate()) {
  BindMessageMap(this, kMessageMap);
}

CPosDlg::~CPosDlg() = default;

void CPosDlg::DoDataExchange(dk::CDataExchange* pDX) {
  // The four IP address controls exchange no value: handlers talk to them directly.
  dk::DDX_Text(pDX, 1009, m_content);
  dk::DDX_Radio(pDX, 1043, m_portRadio);
  dk::DDX_Text(pDX, 1047, m_repeatCount);
  dk::DDV_MinMaxInt(pDX, m_repeatCount, CPosDlg::kRepeatMin, CPosDlg::kRepeatMax);
  dk::DDX_Text(pDX, 1050, m_barHeight);
  dk::DDV_MinMaxInt(pDX, m_barHeight, kBarHeightMin, kBarHeightMax);
}

bool CPosDlg::PreTranslateMessage(const dk::KeyMessage& msg) {
  if (msg.virtualKey == 27) return true;  // Escape never closes the main window
  return dk::CDialog::PreTranslateMessage(msg);
}

bool CPosDlg::OnInitDialog() {
  dk::CDialog::OnInitDialog();
  SetMenu(ChineseMenu());
  if (!LoadString(101).empty()) AppendAboutEntry(LoadString(101));
  SetIcon(TilloraIcon());

  m_repeatCount = 1;
  m_barHeight = 162;
  m_comName = "COM1";
  m_lptName = "LPT1";
  m_content = LoadString(English() ? 169 : 168);
  m_baudRate = 9600;
  m_portKind = Enet;
  UpdateData(false);

  {
    CHostAdapter adapter;
    std::uint32_t address = 0;
    adapter.GetAddress(address);
    IpCtrl(1048).SetAddress(address);
  }

  for (const char* model : {"VUV58 Adireru", "RAD76 Ozuzir", "RIR80 Evudeva"})
    ComboAddString(1000, model);
  ComboSetCurSel(1000, 0);
  EnableDlgItem(1015, false);

  for (const char* symbology :
       {"UPC_A", "JAN13(EAN13)", "JAN8(EAN8)", "CODE39", "ITF", "CODABAR", "CODE128"})
    ComboAddString(1037, symbology);
  ComboAddString(1037, English() ? "Empty" : "无");
  ComboSetCurSel(1037, 7);

  m_model = ComboGetLBText(1000, ComboGetCurSel(1000));

  DestroyMenu();
  SetMenu(English() ? EnglishMenu() : ChineseMenu());
  for (int i = 0; i < kWindowTextCount; ++i) {
    const WindowText& w = kWindowTexts[i];
    SetDlgItemText(w.controlId, LoadString(English() ? w.englishId : w.chineseId));
  }

  // Screen readers name each edit and combo by the label in front of it.
  SetAccessibleLabel(1009, 1058);
  SetAccessibleLabel(1047, 1059);
  SetAccessibleLabel(1050, 1063);
  SetAccessibleLabel(1048, 1053);
  SetAccessibleLabel(1003, 1056);
  SetAccessibleLabel(1005, 1054);
  SetAccessibleLabel(1017, 1055);
  SetAccessibleLabel(1000, 1051);
  SetAccessibleLabel(1037, 1057);
  return false;
}

void CPosDlg::OnOK() {}  // Enter never closes the main window

void CPosDlg::OnCancel() {
  EndDialog(dk::IDCANCEL);
}

void CPosDlg::OnSysCommand(unsigned id) {
  if ((id & 0xFFF0u) == dk::SC_ABOUT) {
    CPosAboutDlg about(this);
    about.DoModal();
    return;
  }
  dk::CDialog::OnSysCommand(id);
}

void CPosDlg::OnAbout() {
  CPosAboutDlg about(this);
  about.DoModal();
}

void CPosDlg::OnModelSelChange() {
  EnableDlgItem(1015, ComboGetCurSel(1000) != 0);
}

void CPosDlg::OnModelKillFocus() {
  int sel = ComboGetCurSel(1000);
  if (sel >= 0) m_model = ComboGetLBText(1000, sel);
}

void CPosDlg::OnDeviceChange() {
  if (m_usbLink.IsDetached()) m_usbLink.Close();
}
