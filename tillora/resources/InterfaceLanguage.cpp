#include "tillora/resources/InterfaceLanguage.h"

namespace tillora {

namespace {

// Every start is Chinese; only the language switch changes it.
Language g_language = Language::SimplifiedChinese;

}  // namespace

Language CurrentLanguage() {
  return g_language;
}

void SetCurrentLanguage(Language language) {
  g_language = language;
}

}  // namespace tillora
