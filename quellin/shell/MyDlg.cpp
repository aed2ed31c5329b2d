/*
 * Sets up the main window, routes its button clicks to the handlers and applies the control states
 * that belong to a link view. The constructor takes the program's link and binds the click table;
 * OnInitDialog then fills the combos and puts the controls in their disconnected state. After
 * that, ApplyRules changes them whenever LinkChanged reports a new view. The edits' texts travel
 * through DoDataExchange, which UpdateData drives.
 */
#include "quellin/shell/MyDlg.h"

#include <QComboBox>

#include "dialogkit/ddx.h"
#include "quellin/resources/icon.h"
#include "quellin/resources/strings.h"
#include "quellin/resources/templates.h"
#include "quellin/shell/AboutDlg.h"
#include "quellin/shell/WindowRules.h"

namespace quellin {

namespace {

const dk::MessageEntry<CMyDlg> kMessageMap[] = {
    {IDC_CONNECTION, dk::Event::Clicked, &CMyDlg::OnConnection},
    {IDC_NAME_SET, dk::Event::Clicked, &CMyDlg::OnNameSet},
    {IDC_PASSWORD_SET, dk::Event::Clicked, &CMyDlg::OnPasswordSet},
    {IDC_PASSWORD_QUERY, dk::Event::Clicked, &CMyDlg::OnPairingPasswordQuery},
    {IDC_EXIT, dk::Event::Clicked, &CMyDlg::OnExit},
};

constexpr const char* kPorts[] = {"COM1", "COM2", "COM3", "COM4", "USB"};
// Each text must be one that BaudRateFromText knows exactly; another would quietly connect at
// 9600.
constexpr const char* kBaudRates[] = {"4800", "9600", "19200", "38400", "115200"};
constexpr int kDefaultPort = 0;  // COM1
// An index into kBaudRates, not a rate: reordering or inserting entries there moves the default.
constexpr int kDefaultBaud = 4;  // 115200

// The title: the dialog font, 25 pixels high, extra bold.
constexpr FontDescription kTitleFont{25, 800};

}  // namespace

std::optional<FontDescription> g_titleFont;

CMyDlg::CMyDlg(dk::CDialog* parent) : dk::CDialog(MainTemplate(), parent), link_(ProgramLink()) {
  m_hIcon = QuellinIcon();
  BindMessageMap(this, kMessageMap);
}

void CMyDlg::DoDataExchange(dk::CDataExchange* pDX) {
  // The combos get pointers only, null if the control is not a QComboBox; their texts are read by
  // ShownPortChoice when a procedure needs them.
  m_baudCombo = qobject_cast<QComboBox*>(GetDlgItem(IDC_BAUD));
  m_portCombo = qobject_cast<QComboBox*>(GetDlgItem(IDC_PORT));
  dk::DDX_Text(pDX, IDC_NAME, m_name);
  dk::DDX_Text(pDX, IDC_PASSWORD, m_password);
}

bool CMyDlg::OnInitDialog() {
  dk::CDialog::OnInitDialog();
  const std::string about = LoadString(101);
  if (!about.empty()) AppendAboutEntry(about, dk::SC_ABOUT);
  SetIcon(m_hIcon);

  // The link belongs to the program and can outlive a window. OnConnection chooses between
  // connecting and disconnecting by this flag, so it has to agree with the "Connection" caption
  // set below.
  link_.connected = false;
  for (const char* port : kPorts) ComboAddString(IDC_PORT, port);
  ComboSetCurSel(IDC_PORT, kDefaultPort);
  for (const char* baud : kBaudRates) ComboAddString(IDC_BAUD, baud);
  ComboSetCurSel(IDC_BAUD, kDefaultBaud);

  // Filled once; a later window finds the value there and reuses it.
  if (!g_titleFont) g_titleFont = kTitleFont;
  SetDlgItemFont(IDC_TITLE, g_titleFont->height, g_titleFont->weight);
  SetDlgItemTextColor(IDC_TITLE, 0, 0, 255);

  SetDlgItemText(IDC_CONNECTION, kConnectText);
  // The command buttons stay disabled until a connected view arrives through LinkChanged and
  // ApplyRules.
  EnableDlgItem(IDC_PASSWORD_SET, false);
  EnableDlgItem(IDC_PASSWORD_QUERY, false);
  EnableDlgItem(IDC_NAME_SET, false);

  // Screen readers name each field after the label in front of it.
  SetAccessibleLabel(IDC_PORT, IDC_PORT_LABEL);
  SetAccessibleLabel(IDC_BAUD, IDC_BAUD_LABEL);
  SetAccessibleLabel(IDC_NAME, IDC_NAME_LABEL);
  SetAccessibleLabel(IDC_PASSWORD, IDC_PASSWORD_LABEL);

  UpdateData(false);
  return true;
}

void CMyDlg::OnSysCommand(unsigned id) {
  // The low four bits of a system command belong to the system.
  if ((id & 0xFFF0) == dk::SC_ABOUT) {
    CAboutDlg about(this);
    about.DoModal();
    return;
  }
  dk::CDialog::OnSysCommand(id);
}

// LinkChanged passes true for touchBaudVisibility only on Disconnected, which brings back a baud
// combo hidden for USB; for a connected view it does any hiding itself beforehand.
void CMyDlg::ApplyRules(const WindowRules& rules, bool touchBaudVisibility) {
  SetDlgItemText(IDC_CONNECTION, rules.connectionText);
  for (int id : {IDC_PASSWORD_SET, IDC_PASSWORD_QUERY, IDC_NAME_SET})
    EnableDlgItem(id, rules.commandsEnabled);
  if (touchBaudVisibility) {
    ShowDlgItem(IDC_BAUD, rules.baudShown);
    ShowDlgItem(IDC_BAUD_LABEL, rules.baudShown);
  }
  EnableDlgItem(IDC_PORT, rules.portChoiceEnabled);
  EnableDlgItem(IDC_BAUD, rules.portChoiceEnabled);
}

// Closes the handle directly instead of calling Disconnect, so no LinkChanged runs on a window
// about to end. With a zero handle the connected flag is left as it was, and OnInitDialog clears
// it for the next window.
void CMyDlg::OnExit() {
  if (!link_.handle.IsZero()) {
    link_.handle.Close();
    link_.connected = false;
  }
  EndDialog(dk::IDCANCEL);
}

}  // namespace quellin
