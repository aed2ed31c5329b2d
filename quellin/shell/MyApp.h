// The application object of the Bluetooth tool: runs the one window and ends with it.
#pragma once

#include "dialogkit/app.h"

namespace quellin {

class CMyApp : public CWinApp {
 public:
  bool InitInstance() override;
};

// The one instance, constructed on first use and living until the process ends.
CMyApp& TheApp();

}  // namespace quellin
