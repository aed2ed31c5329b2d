// The language the windows speak: chosen at start and by the language switch, read by every text
// that is shown.
#pragma once

#include <cstdint>

namespace tillora {

enum class Language : std::uint8_t { SimplifiedChinese, English };

Language CurrentLanguage();
void SetCurrentLanguage(Language language);

// True when texts are to be shown in English.
inline bool English() {
  return CurrentLanguage() == Language::English;
}

}  // namespace tillora
