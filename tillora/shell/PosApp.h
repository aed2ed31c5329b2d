// The application object of the printer utility.
#pragma once

#include "dialogkit/app.h"

namespace tillora {

class CPosApp : public CWinApp {
 public:
  bool InitInstance() override;
};

// The one instance, constructed on first use and living until the process ends.
CPosApp& TheApp();

}  // namespace tillora
