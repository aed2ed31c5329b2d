#include "dialogkit/app.h"

#include <QApplication>

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp() {
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

CWinApp* CWinApp::GetApp() {
  return g_app;
}

int CWinApp::Run(int argc, char** argv) {
  if (!QApplication::instance()) {
    // QApplication keeps a reference to the count: it must outlive the application object.
    argc_ = argc;
    ownedQtApp_ = std::make_unique<QApplication>(argc_, argv);
  }
  InitInstance();
  m_pMainWnd = nullptr;
  ownedQtApp_.reset();
  return 0;
}
