#include "tillora/shell/PosApp.h"

#include <QCoreApplication>
#include <csignal>

#include "dialogkit/messagebox.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/strings.h"
#include "tillora/shell/DeviceWatcher.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

CPosApp& TheApp() {
  static CPosApp app;
  return app;
}

bool CPosApp::InitInstance() {
  QCoreApplication::setApplicationName("Tillora");
  // A printer that hangs up must never end the program: sends report the failure instead.
  if (std::signal(SIGPIPE, SIG_IGN) == SIG_ERR) {
    dk::ShowMessage(nullptr, LoadString(IDS_SOCKETS_INIT_FAILED), "Tillora", dk::Icon::Exclamation);
    return false;
  }
  SetCurrentLanguage(Language::SimplifiedChinese);
  CPosDlg dlg;
  m_pMainWnd = &dlg;
  DeviceWatcher watcher([&dlg] { dlg.OnDeviceChange(); });
  dlg.DoModal();
  m_pMainWnd = nullptr;
  return false;
}

}  // namespace tillora
