// The barcode group of the main window: a sample per symbology, the barcode with its text line,
// and the bar height sent whenever the height box is left.
#include <string>

#include "dialogkit/ddx.h"
#include "platform/text_codec.h"
#include "tillora/commands/DeliverCommand.h"
#include "tillora/protocol/Barcode.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/messages.h"
#include "tillora/resources/strings.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

namespace {

constexpr unsigned kAfterBarcodeMs = 100;  // the printer is given time to take the two strings

const BarcodeSymbology* RowAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= kBarcodeSymbologies.size()) return nullptr;
  return &kBarcodeSymbologies[static_cast<std::size_t>(index)];
}

}  // namespace

void CPosDlg::OnSelchangeBarCodeType() {
  const BarcodeSymbology* row = RowAt(ComboGetCurSel(IDC_BARCODE_TYPE));
  if (!row) return;
  const bool hex = IsDlgButtonChecked(IDC_HEX) == 1;
  m_content = LoadString(row->SampleId(hex, English()));
  UpdateData(false);
}

void CPosDlg::OnPrintBarCode() {
  const BarcodeSymbology* row = RowAt(ComboGetCurSel(IDC_BARCODE_TYPE));
  if (!row) {
    MessageBox(Text(msg::kChooseBarcode), "Warning", dk::Icon::Exclamation);
    return;
  }
  UpdateData(true);  // a range report of the repeat count or the height does not stop the barcode

  // The printer reads the data in its own code page: tokens are cut from the GBK bytes, so a
  // one-character token of a Chinese character is two bytes and reads as a number, not a code.
  const Bytes content = platform::ToGbk(m_content);
  const Bytes data = ParseBarcodeData(content, IsDlgButtonChecked(IDC_HEX) == 1);
  if (!BarcodeDataFits(data)) {
    MessageBox(Text(msg::kBarcodeTooLong), "Warning", dk::Icon::Exclamation);
    return;
  }
  DeliverCommand(*this,
                 {BuildBarcodeCommand(row->type, data),
                  BuildBarcodeTextLine(row->label, ShownData(*row, data))},
                 kAfterBarcodeMs);
}

void CPosDlg::OnKillfocusHeight() {
  const bool exchanged = UpdateData(true);
  // The height goes out only when the box holds a whole number 0-255. A rejected text would
  // otherwise send the low eight bits of a number nobody typed (300 would set 44 dots), and when
  // the exchange stopped at an earlier box the member still holds the height taken before.
  long long typed = 0;
  if (!dk::ParseDdxInteger(GetDlgItemText(IDC_HEIGHT), &typed) || typed < 0 || typed > 255) return;
  if (!exchanged) m_barHeight = static_cast<int>(typed);
  DeliverCommand(*this, {BuildBarHeightCommand(static_cast<std::uint8_t>(m_barHeight))});
}

}  // namespace tillora
