#include "quellin/shell/MyApp.h"

#include <QCoreApplication>

#include "quellin/procedures/Messages.h"
#include "quellin/shell/MyDlg.h"

namespace quellin {

CMyApp& TheApp() {
  static CMyApp app;
  return app;
}

bool CMyApp::InitInstance() {
  QCoreApplication::setApplicationName(kProgramName);
  CMyDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  return false;  // no message loop after the window: the program ends with it
}

}  // namespace quellin
