#include "dialogkit/dialog.h"
#include "tillora/resources/strings.h"
#include "tillora/resources/templates.h"
#include "tillora/shell/PosApp.h"
#include "tillora/shell/PosDlg.h"

namespace {

// The last entry of the barcode list: "no barcode", the one entry that is language-dependent.
const char kNoBarcodeChinese[] = "无";
const char kNoBarcodeEnglish[] = "Empty";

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
  const int found = ComboFindString(1037, -1, toEnglish ? kNoBarcodeChinese : kNoBarcodeEnglish);
  ComboDeleteString(1037, found);
  ComboAddString(1037, toEnglish ? kNoBarcodeEnglish : kNoBarcodeChinese);

  m_content = LoadString(toEnglish ? 169 : 168);

  if (ComboGetCurSel(1037) < 0) ComboSetCurSel(1037, found);

  UpdateData(false);

  TheApp().m_language = toEnglish ? 1 : 0;
}
