// Small templates and helpers shared by the dialog layer tests.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <string>
#include <vector>

#include "dialogkit/dialog.h"
#include "dialogkit/template.h"

namespace dktest {

using dk::ControlKind;

inline dk::DialogTemplate MakeTemplate(std::vector<dk::ControlTemplate> controls, int w = 200,
                                       int h = 120, const std::string& face = "宋体",
                                       int points = 9,
                                       std::uint32_t style = dk::kWsSysMenu | dk::kWsModalFrame) {
  return dk::DialogTemplate{100, "Test", w, h, face, points, style, std::move(controls)};
}

// A dialog that counts what the framework calls on it.
class ProbeDialog : public dk::CDialog {
 public:
  using dk::CDialog::CDialog;
  bool OnInitDialog() override {
    ++inits;
    bool r = dk::CDialog::OnInitDialog();
    if (onInit) onInit(*this);
    return initResult && r;
  }
  void OnOK() override {
    ++oks;
    if (baseOk) dk::CDialog::OnOK();
  }
  void OnCancel() override {
    ++cancels;
    if (baseCancel) dk::CDialog::OnCancel();
  }
  bool PreTranslateMessage(const dk::KeyMessage& msg) override {
    keys.push_back(msg.virtualKey);
    return eatKey != 0 && msg.virtualKey == eatKey;
  }
  void OnSysCommand(unsigned id) override { sysCommands.push_back(id); }
  void OnTimer(unsigned id) override {
    timerIds.push_back(id);
    if (onTimer) onTimer(id);
  }

  int inits = 0, oks = 0, cancels = 0;
  bool baseOk = false, baseCancel = false, initResult = true;
  int eatKey = 0;
  std::vector<int> keys;
  std::vector<unsigned> sysCommands;
  std::vector<unsigned> timerIds;
  std::function<void(ProbeDialog&)> onInit;
  std::function<void(unsigned)> onTimer;
};

// Shows the window and waits until it is the active one, so focus changes are real.
inline bool ShowActive(dk::CDialog& dlg) {
  dlg.window()->show();
  dlg.window()->activateWindow();
  return QTest::qWaitForWindowActive(dlg.window());
}

}  // namespace dktest
