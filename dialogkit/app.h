// The application object: one per process, constructed before the window and destroyed after it.
#pragma once

#include <memory>

class QApplication;

namespace dk {
class CDialog;
}

class CWinApp {
 public:
  CWinApp();
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Creates the QApplication (when none exists yet), runs InitInstance and returns the exit code.
  // InitInstance returning false means: no message loop, the program ends.
  int Run(int argc, char** argv);
  virtual bool InitInstance() = 0;

  static CWinApp* GetApp();  // the one instance, nullptr before construction
  dk::CDialog* m_pMainWnd = nullptr;

 private:
  int argc_ = 0;  // QApplication keeps a reference to it
  std::unique_ptr<QApplication> ownedQtApp_;
};
