// The main window's printing and device buttons: each reads its controls into a request and runs
// the procedure with the window's message boxes as its report.
#include <optional>
#include <string>

#include "dialogkit/ddx.h"
#include "platform/text_codec.h"
#include "tillora/commands/Commands.h"
#include "tillora/protocol/Barcode.h"
#include "tillora/protocol/TextPrint.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"
#include "tillora/resources/messages.h"
#include "tillora/resources/strings.h"
#include "tillora/shell/DeliverCommand.h"
#include "tillora/shell/DrawerSetDlg.h"
#include "tillora/shell/WindowReport.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

namespace {

const BarcodeSymbology* RowAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= kBarcodeSymbologies.size()) return nullptr;
  return &kBarcodeSymbologies[static_cast<std::size_t>(index)];
}

}  // namespace

void CPosDlg::OnPrint() {
  // A failed range check has shown its message; the print goes on with the members as they are.
  UpdateData(true);
  const TextPrintRequest request{.port = ChosenPort(*this),
                                 .content = m_content,
                                 .hex = IsDlgButtonChecked(IDC_HEX) == 1,
                                 .repeat = m_repeatCount};
  WindowReport report(*this);
  // On the network the window reads its fields again once the connection is made (a range
  // message then shows with the connection held).
  report.onLinkOpened = [this, kind = request.port.port.kind] {
    if (kind == PortKind::Enet) UpdateData(true);
  };
  PrintText(request, report, WindowSide(*this));
}

// While HEX is ticked every change of the content is checked.
void CPosDlg::OnContentChange() {
  if (IsDlgButtonChecked(IDC_HEX) != 1) return;
  UpdateData(true);
  const std::optional<std::size_t> bad = FindInvalidHexChar(platform::ToGbk(m_content));
  if (!bad) return;
  MessageBox(Text(msg::kEnterHexDigit), "WARNING", dk::Icon::Exclamation);
  // The text is unchanged, so putting it back into the edit raises no new change.
  UpdateData(false);
  // The check counts GBK bytes (a Chinese character is two); the edit counts characters.
  const int at = static_cast<int>(platform::GbkOffsetToCharIndex(m_content, *bad));
  EditSetSel(IDC_CONTENT, at, at + 1);
}

void CPosDlg::OnCutter() {
  UpdateData(true);  // a range message may appear; the cut goes out regardless
  WindowReport report(*this);
  Cut({.port = ChosenPort(*this)}, report, WindowSide(*this));
}

void CPosDlg::OnOpDrawer() {
  WindowReport report(*this);
  report.onBusy = [this](bool busy) { EnableDlgItem(IDC_OPEN_DRAWER, !busy); };
  KickDrawer({.port = ChosenPort(*this)}, report, WindowSide(*this));
}

void CPosDlg::OnDrawerFunctionSet() {
  CDrawerSetDlg dlg;
  if (dlg.DoModal() != dk::IDOK) return;
  UpdateData(true);  // a range report of a field of the main window does not stop the mode
  WindowReport report(*this);
  SetDrawerMode({.port = ChosenPort(*this), .mode = dlg.m_mode}, report, WindowSide(*this));
}

// A sample per symbology.
void CPosDlg::OnSelchangeBarCodeType() {
  const BarcodeSymbology* row = RowAt(ComboGetCurSel(IDC_BARCODE_TYPE));
  if (!row) return;
  const bool hex = IsDlgButtonChecked(IDC_HEX) == 1;
  m_content = LoadString(row->SampleId(hex, English()));
  UpdateData(false);
}

void CPosDlg::OnPrintBarCode() {
  BarcodeRequest request;
  request.symbology = ComboGetCurSel(IDC_BARCODE_TYPE);
  WindowReport report(*this);
  // Without a symbology the fields are not read: the warning comes alone.
  if (RowAt(request.symbology)) {
    UpdateData(true);  // a range report of the repeat count or the height does not stop it
    request.port = ChosenPort(*this);
    request.data = m_content;
    request.hex = IsDlgButtonChecked(IDC_HEX) == 1;
  }
  PrintBarcode(request, report, WindowSide(*this));
}

// The bar height is sent whenever the height box is left.
void CPosDlg::OnKillfocusHeight() {
  const bool exchanged = UpdateData(true);
  // The height goes out only when the box holds a whole number 0-255. A rejected text would
  // otherwise send the low eight bits of a number nobody typed (300 would set 44 dots), and when
  // the exchange stopped at an earlier box the member still holds the height taken before.
  long long typed = 0;
  if (!dk::ParseDdxInteger(GetDlgItemText(IDC_HEIGHT), &typed) || typed < 0 || typed > 255) return;
  if (!exchanged) m_barHeight = static_cast<int>(typed);
  WindowReport report(*this);
  SetBarHeight({.port = ChosenPort(*this), .height = static_cast<std::uint8_t>(m_barHeight)},
               report, WindowSide(*this));
}

void CPosDlg::OnTraditionalChineseTest() {
  // The window's fields are not exchanged: the port and address are used as the window holds them.
  WindowReport report(*this);
  PrintTestPage({.port = ChosenPort(*this), .tellNotOpened = false}, report, WindowSide(*this));
}

}  // namespace tillora
