// Tillora's interface language for the life of the object; the language before it comes back
// after, so a test leaves the next one the language it found.
#pragma once

#include "tillora/resources/InterfaceLanguage.h"

namespace testlang {

class LanguageScope {
 public:
  explicit LanguageScope(tillora::Language language) : previous_(tillora::CurrentLanguage()) {
    tillora::SetCurrentLanguage(language);
  }
  explicit LanguageScope(bool english)
      : LanguageScope(english ? tillora::Language::English : tillora::Language::SimplifiedChinese) {
  }
  ~LanguageScope() { tillora::SetCurrentLanguage(previous_); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;

 private:
  tillora::Language previous_;
};

}  // namespace testlang
