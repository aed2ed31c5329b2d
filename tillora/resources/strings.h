// The string table: every text of the main window by id, the barcode samples and the welcome texts.
#pragma once

#include <string>

#include "tillora/resources/ids.h"

namespace tillora {

// The text of string id, or an empty text for an id the table does not have.
const std::string& LoadString(int id);

// Window texts of the main window: the Chinese text of a control at an even id, the English one at
// the next odd id (the language switch always names the other language).
struct WindowText {
  int controlId;
  int chineseId;
  int englishId;
};
extern const WindowText kWindowTexts[];
extern const int kWindowTextCount;
// The Traditional Chinese test button is set only by the language switch, and its ids break the
// even/odd pattern.
extern const WindowText kTraditionalTestText;

}  // namespace tillora
