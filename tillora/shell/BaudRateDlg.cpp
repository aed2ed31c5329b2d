#include "tillora/shell/BaudRateDlg.h"

#include "dialogkit/ddx.h"
#include "tillora/resources/templates.h"
#include "tillora/shell/Lang.h"

namespace {

// Radio index -> baud rate; the radios are 1039, 1040, 1041 and 1046 in this order.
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
  // The group runs from 1039 to the end of the window; the combos and frames in it are skipped.
  dk::DDX_Radio(pDX, 1039, m_baudIndex);
  dk::DDX_CBString(pDX, 1000, m_comPort);
  dk::DDX_CBString(pDX, 1075, m_lptPort);
}

bool CBaudRateDlg::OnInitDialog() {
  dk::CDialog::OnInitDialog();
  SetDlgItemText(1076, Tr("串口波特率:", "ComBautRate:"));
  SetDlgItemText(1077, Tr("串口选择:", "SelectCOM:"));
  SetDlgItemText(1078, Tr("并口选择:", "SelectLPT:"));
  SetAccessibleLabel(1000, 1077);
  SetAccessibleLabel(1075, 1078);
  for (const char* name : {"COM1", "COM2", "COM3", "COM4"}) ComboAddString(1000, name);
  ComboSetCurSel(1000, 0);
  for (const char* name : {"LPT1", "LPT2"}) ComboAddString(1075, name);
  ComboSetCurSel(1075, 0);
  return true;
}
