#include "tillora/shell/PosApp.h"

#include <QCoreApplication>
#include <csignal>
#include <memory>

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
  // Device events start to count once the window is on screen; nothing is open before that.
  std::unique_ptr<DeviceWatcher> watcher;
  dlg.AfterFirstPaint([&dlg, &watcher] {
    watcher = std::make_unique<DeviceWatcher>([&dlg] { dlg.OnDeviceChange(); });
  });
  dlg.DoModal();
  m_pMainWnd = nullptr;
  return false;
}

}  // namespace tillora
