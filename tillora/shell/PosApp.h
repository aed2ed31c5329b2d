// The application object of the printer utility.
#pragma once

#include <cstdint>

#include "dialogkit/app.h"

class CPosApp : public CWinApp {
 public:
  bool InitInstance() override;
  std::uint8_t m_language = 0;  // 0 Simplified Chinese, 1 English
};

// The one instance, constructed on first use and living until the process ends.
CPosApp& TheApp();
// True when texts are to be shown in English.
inline bool English() {
  return TheApp().m_language != 0;
}
