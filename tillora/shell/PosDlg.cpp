/*
 * Ties the main window's controls to the members and handlers of CPosDlg. The constructor binds
 * the message map, OnInitDialog sets the starting values and fills the controls, and from then on
 * events reach their handlers through the map. UpdateData works through DoDataExchange in both
 * directions: true reads the controls into the members, false writes the members out. The port
 * kind, port names, baud rate and model are kept in members outside that exchange, and the command
 * and network handlers read them when they build requests.
 */
#include "tillora/window/PosDlg.h"

#include "dialogkit/ddx.h"
#include "dialogkit/ipaddress.h"
#include "dialogkit/virtual_keys.h"
#include "tillora/hostnet/HostAdapter.h"
#include "tillora/procedures/Requests.h"
#include "tillora/protocol/Barcode.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/icon.h"
#include "tillora/resources/models.h"
#include "tillora/resources/strings.h"
#include "tillora/resources/templates.h"
#include "tillora/shell/AboutDlg.h"

namespace tillora {

namespace {

// IDC_MODEL appears twice: a new selection switches the cutter button at once, while m_model takes
// the name only when the combo loses the focus.
const dk::MessageEntry<CPosDlg> kMessageMap[] = {
    {IDC_CONNECT_TEST, dk::Event::Clicked, &CPosDlg::OnConnectTest},
    {IDC_PRINT, dk::Event::Clicked, &CPosDlg::OnPrint},
    {IDC_CUTTER, dk::Event::Clicked, &CPosDlg::OnCutter},
    {IDC_SET_IP, dk::Event::Clicked, &CPosDlg::OnSetIP},
    {IDC_STATE, dk::Event::Clicked, &CPosDlg::OnState},
    {IDC_MODEL, dk::Event::KillFocus, &CPosDlg::OnModelKillFocus},
    {IDC_PRINT_BARCODE, dk::Event::Clicked, &CPosDlg::OnPrintBarCode},
    {IDC_CONTENT, dk::Event::Change, &CPosDlg::OnContentChange},
    {IDC_BARCODE_TYPE, dk::Event::SelChange, &CPosDlg::OnSelchangeBarCodeType},
    {ID_ABOUT, dk::Event::Command, &CPosDlg::OnAbout},
    {IDC_MODEL, dk::Event::SelChange, &CPosDlg::OnModelSelChange},
    {ID_DRAWER_FUNCTION_SET, dk::Event::Command, &CPosDlg::OnDrawerFunctionSet},
    {IDC_OPEN_DRAWER, dk::Event::Clicked, &CPosDlg::OnOpDrawer},
    {IDC_PORT_COM, dk::Event::Clicked, &CPosDlg::OnPortCom},
    {IDC_PORT_LPT, dk::Event::Clicked, &CPosDlg::OnPortLpt},
    {IDC_PORT_ENET, dk::Event::Clicked, &CPosDlg::OnPortEnet},
    {IDC_PORT_USB, dk::Event::Clicked, &CPosDlg::OnPortUsb},
    {ID_SET_BAUD_RATE, dk::Event::Command, &CPosDlg::OnSetBaudRate},
    {IDC_SET_ID, dk::Event::Clicked, &CPosDlg::OnSetID},
    {IDC_REFRESH, dk::Event::Clicked, &CPosDlg::OnRefresh},
    {IDC_HEIGHT, dk::Event::KillFocus, &CPosDlg::OnKillfocusHeight},
    {IDC_SWITCH_LANGUAGE, dk::Event::Clicked, &CPosDlg::OnSwitchLanguage},
    {IDC_TRADITIONAL_TEST, dk::Event::Clicked, &CPosDlg::OnTraditionalChineseTest},
};

// The limits are those of one byte, because OnKillfocusHeight passes the height on as a
// std::uint8_t.
constexpr int kBarHeightMin = 0;
constexpr int kBarHeightMax = 255;

}  // namespace

CPosDlg::CPosDlg() : dk::CDialog(MainTemplate()) {
  BindMessageMap(this, kMessageMap);
}

CPosDlg::~CPosDlg() = default;

void CPosDlg::DoDataExchange(dk::CDataExchange* pDX) {
  // The four IP address controls exchange no value: handlers talk to them directly.
  dk::DDX_Text(pDX, IDC_CONTENT, m_content);
  // Enet stands alone in its radio group, so m_portRadio tells only whether Enet is checked; the
  // chosen port is in m_portKind.
  dk::DDX_Radio(pDX, IDC_PORT_ENET, m_portRadio);
  dk::DDX_Text(pDX, IDC_REPEAT, m_repeatCount);
  // Each range check directly follows the exchange of its own field. A failed check ends the
  // exchange, so a repeat count out of range leaves m_barHeight with its earlier value.
  dk::DDV_MinMaxInt(pDX, m_repeatCount, kRepeatMin, kRepeatMax);
  dk::DDX_Text(pDX, IDC_HEIGHT, m_barHeight);
  dk::DDV_MinMaxInt(pDX, m_barHeight, kBarHeightMin, kBarHeightMax);
}

bool CPosDlg::PreTranslateMessage(const dk::KeyMessage& msg) {
  if (msg.virtualKey == dk::VK_ESCAPE) return true;  // Escape never closes the main window
  return dk::CDialog::PreTranslateMessage(msg);
}

bool CPosDlg::OnInitDialog() {
  dk::CDialog::OnInitDialog();
  if (!LoadString(IDS_ABOUTBOX).empty()) AppendAboutEntry(LoadString(IDS_ABOUTBOX));
  SetIcon(TilloraIcon());

  // The exchanged members are set before UpdateData(false), which copies them into the controls; a
  // value assigned after it would not show until the next exchange.
  m_repeatCount = 1;
  m_barHeight = 162;
  m_comName = "COM1";
  m_lptName = "LPT1";
  m_content = LoadString(English() ? IDS_WELCOME_EN : IDS_WELCOME_ZH);
  m_baudRate = 9600;
  m_portKind = PortKind::Enet;
  UpdateData(false);

  // Read once the window is on screen: the address appears in the same instant to a person.
  AfterFirstPaint([this] {
    CHostAdapter adapter;
    std::uint32_t address = 0;
    adapter.GetAddress(address);
    IpCtrl(IDC_COMPUTER_IP).SetAddress(address);
  });

  for (std::string_view model : kModelNames) ComboAddString(IDC_MODEL, std::string(model));
  ComboSetCurSel(IDC_MODEL, 0);
  // Matches the selection of model 0 just made: OnModelSelChange also keeps the cutter off for
  // index 0.
  EnableDlgItem(IDC_CUTTER, false);

  for (const BarcodeSymbology& row : kBarcodeSymbologies)
    ComboAddString(IDC_BARCODE_TYPE, std::string(English() ? row.comboTextEnglish : row.comboText));
  // Starts on the "no barcode" row, the last of the list, whose text OnSwitchLanguage replaces.
  ComboSetCurSel(IDC_BARCODE_TYPE, static_cast<int>(kBarcodeEmptyRow));

  // OnModelKillFocus has not run yet, so the name is taken here; otherwise RunSetIp and RunSetId
  // could build a request before any model was stored.
  m_model = ComboGetLBText(IDC_MODEL, ComboGetCurSel(IDC_MODEL));

  SetMenu(English() ? EnglishMenu() : ChineseMenu());
  for (int i = 0; i < kWindowTextCount; ++i) {
    const WindowText& w = kWindowTexts[i];
    SetDlgItemText(w.controlId, LoadString(English() ? w.englishId : w.chineseId));
  }

  // Screen readers name each edit and combo by the label in front of it.
  SetAccessibleLabel(IDC_CONTENT, IDC_CONTENT_LABEL);
  SetAccessibleLabel(IDC_REPEAT, IDC_REPEAT_LABEL);
  SetAccessibleLabel(IDC_HEIGHT, IDC_HEIGHT_LABEL);
  SetAccessibleLabel(IDC_COMPUTER_IP, IDC_COMPUTER_IP_LABEL);
  SetAccessibleLabel(IDC_PRINTER_IP, IDC_PRINTER_IP_LABEL);
  SetAccessibleLabel(IDC_NEW_IP, IDC_NEW_IP_LABEL);
  SetAccessibleLabel(IDC_NEW_ID, IDC_NEW_ID_LABEL);
  SetAccessibleLabel(IDC_MODEL, IDC_MODEL_LABEL);
  SetAccessibleLabel(IDC_BARCODE_TYPE, IDC_BARCODE_TYPE_LABEL);
  return false;
}

void CPosDlg::OnOK() {}  // Enter never closes the main window

// PreTranslateMessage swallows Escape, so that key does not end the window through here.
void CPosDlg::OnCancel() {
  EndDialog(dk::IDCANCEL);
}

void CPosDlg::OnSysCommand(unsigned id) {
  // Windows reserves the low four bits of a system command for its own use, so they are masked off
  // before the comparison: 0xF063 is compared as 0xF060.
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
  EnableDlgItem(IDC_CUTTER, ComboGetCurSel(IDC_MODEL) != 0);
}

void CPosDlg::OnModelKillFocus() {
  // With nothing selected the index is negative and m_model keeps the last name.
  int sel = ComboGetCurSel(IDC_MODEL);
  if (sel >= 0) m_model = ComboGetLBText(IDC_MODEL, sel);
}

// DeviceWatcher calls this for plug and unplug events alike, whichever USB device they concern, so
// the kept link is closed only when its own device is detached.
void CPosDlg::OnDeviceChange() {
  if (m_usbLink.IsDetached()) m_usbLink.Close();
}

}  // namespace tillora
