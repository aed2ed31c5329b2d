#include "tillora/shell/BaudRateDlg.h"

#include "dialogkit/ddx.h"
#include "tillora/resources/messages.h"
#include "tillora/resources/templates.h"

namespace tillora {

namespace {

// Radio index -> baud rate, in the order of the radios (IDC_BAUD_9600 first).
constexpr std::uint32_t kBaudRates[] = {9600, 19200, 38400, 115200};
constexpr std::int32_t kBaudRateCount = sizeof(kBaudRates) / sizeof(kBaudRates[0]);

}  // namespace

// No parent: the application's main window owns it while it runs.
CBaudRateDlg::CBaudRateDlg() : dk::CDialog(BaudRateTemplate()) {}

CBaudRateDlg::~CBaudRateDlg() = default;

std::uint32_t CBaudRateDlg::BaudRateOf(std::int32_t index) {
  return index >= 0 && index < kBaudRateCount ? kBaudRates[index] : 0;
}

std::int32_t CBaudRateDlg::IndexOf(std::uint32_t baudRate) {
  for (std::int32_t i = 0; i < kBaudRateCount; ++i) {
    if (kBaudRates[i] == baudRate) return i;
  }
  return -1;
}

void CBaudRateDlg::DoDataExchange(dk::CDataExchange* pDX) {
  // The group runs from the first radio to the end of the window; the combos and frames in it
  // are skipped.
  dk::DDX_Radio(pDX, IDC_BAUD_9600, m_baudIndex);
  dk::DDX_CBString(pDX, IDC_BAUD_COM_PORT, m_comPort);
  dk::DDX_CBString(pDX, IDC_BAUD_LPT_PORT, m_lptPort);
}

bool CBaudRateDlg::OnInitDialog() {
  dk::CDialog::OnInitDialog();
  for (const ControlText& t : kBaudRateTexts) SetDlgItemText(t.controlId, Text(t.text));
  SetAccessibleLabel(IDC_BAUD_COM_PORT, IDC_BAUD_COM_GROUP);
  SetAccessibleLabel(IDC_BAUD_LPT_PORT, IDC_BAUD_LPT_GROUP);
  for (const char* name : {"COM1", "COM2", "COM3", "COM4"}) ComboAddString(IDC_BAUD_COM_PORT, name);
  ComboSetCurSel(IDC_BAUD_COM_PORT, 0);
  for (const char* name : {"LPT1", "LPT2"}) ComboAddString(IDC_BAUD_LPT_PORT, name);
  ComboSetCurSel(IDC_BAUD_LPT_PORT, 0);
  return true;
}

}  // namespace tillora
