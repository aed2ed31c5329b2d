// The real main window on the offscreen platform, built fresh for each test in Chinese.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogkit/dialog.h"
#include "dialogkit/messagebox.h"
#include "gtest/gtest.h"
#include "tests/support/modal_hook.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/PosApp.h"
#include "tillora/window/PosDlg.h"

namespace shelltest {

using namespace tillora;

using testmodal::ScopedHook;

// Runs `act` inside the next modal window once its loop runs.
inline dk::ModalHook ActLater(std::function<void(dk::CDialog&)> act) {
  return [act = std::move(act)](dk::CDialog& d) { QTimer::singleShot(0, [&d, act] { act(d); }); };
}

// Shows the window and waits until it is the active one, so focus and keys are real.
inline bool ShowActive(dk::CDialog& dlg) {
  dlg.window()->show();
  dlg.window()->activateWindow();
  return QTest::qWaitForWindowActive(dlg.window());
}

inline void PressKey(dk::CDialog& dlg, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : dlg.window();
  QTest::keyClick(target, key, mods);
}

inline void Click(dk::CDialog& dlg, int id) {
  QTest::mouseClick(dlg.GetDlgItem(id), Qt::LeftButton);
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentLanguage(Language::SimplifiedChinese);
    dlg = std::make_unique<CPosDlg>();
    dlg->Create();
  }
  void TearDown() override {
    dlg.reset();
    SetCurrentLanguage(Language::SimplifiedChinese);
  }
  // The texts of controls, in the order given.
  std::vector<std::string> Texts(const std::vector<int>& ids) const {
    std::vector<std::string> out;
    for (int id : ids) out.push_back(dlg->GetDlgItemText(id));
    return out;
  }
  std::vector<std::string> BarcodeEntries() const {
    std::vector<std::string> out;
    for (int i = 0; i < dlg->ComboGetCount(IDC_BARCODE_TYPE); ++i)
      out.push_back(dlg->ComboGetLBText(IDC_BARCODE_TYPE, i));
    return out;
  }

  dk::ScopedRecorder recorder;
  std::unique_ptr<CPosDlg> dlg;
};

}  // namespace shelltest
