#include "dialogkit/dialog.h"
#include "tillora/protocol/Barcode.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/strings.h"
#include "tillora/resources/templates.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

namespace {

// The last entry of the barcode list: "no barcode", the one entry that is language-dependent.
const std::string kNoBarcodeChinese(kBarcodeSymbologies[kBarcodeEmptyRow].comboText);
const std::string kNoBarcodeEnglish(kBarcodeSymbologies[kBarcodeEmptyRow].comboTextEnglish);

}  // namespace

void CPosDlg::OnSwitchLanguage() {
  const bool toEnglish = !English();

  DestroyMenu();
  SetMenu(toEnglish ? EnglishMenu() : ChineseMenu());

  for (int i = 0; i < kWindowTextCount; ++i) {
    const WindowText& w = kWindowTexts[i];
    SetDlgItemText(w.controlId, LoadString(toEnglish ? w.englishId : w.chineseId));
  }
  SetDlgItemText(
      kTraditionalTestText.controlId,
      LoadString(toEnglish ? kTraditionalTestText.englishId : kTraditionalTestText.chineseId));

  // Swap the no-barcode entry: it stays last, so a selected entry keeps its position.
  const int found =
      ComboFindString(IDC_BARCODE_TYPE, -1, toEnglish ? kNoBarcodeChinese : kNoBarcodeEnglish);
  ComboDeleteString(IDC_BARCODE_TYPE, found);
  ComboAddString(IDC_BARCODE_TYPE, toEnglish ? kNoBarcodeEnglish : kNoBarcodeChinese);

  m_content = LoadString(toEnglish ? IDS_WELCOME_EN : IDS_WELCOME_ZH);

  if (ComboGetCurSel(IDC_BARCODE_TYPE) < 0) ComboSetCurSel(IDC_BARCODE_TYPE, found);

  UpdateData(false);

  SetCurrentLanguage(toEnglish ? Language::English : Language::SimplifiedChinese);
}

}  // namespace tillora
