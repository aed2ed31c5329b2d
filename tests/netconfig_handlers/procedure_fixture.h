// A real main window on the offscreen platform, with the recording stand-ins of the computer
// side, the link and the clock, and the message boxes written into the same event list.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dialogkit/ipaddress.h"
#include "dialogkit/messagebox.h"
#include "tests/netconfig_handlers/recording_parts.h"
#include "tillora/netconfig/ConfigGuard.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/shell/PosApp.h"
#include "tillora/window/PosDlg.h"

namespace nctest {

using namespace tillora;

// The model decides the command form: this one gets the long form on port 9100, the short models a
// 7-byte command on port 4000.
inline const std::string kLongModel = "RIR80 Evudeva";
inline const std::string kShortModel = "VUV58 Adireru";
inline const std::string kOtherShortModel = "RAD76 Ozuzir";

class ProcedureTest : public ::testing::Test {
 public:
  void SetUp() override {
    // A guard set in the caller's environment must not change the results.
    unsetenv(kConfigGuardVariable);
    SetCurrentLanguage(Language::English);
    dlg.Create();
    // The box is in both lists before OnBox runs. A test that replaces onShow loses all three
    // steps.
    recorder.recorder().onShow = [this](const dk::MessageRecord& m) {
      events.push_back("box " + m.title + "|" + m.text);
      boxes.push_back(m);
      OnBox(m);
    };
  }
  void TearDown() override {
    unsetenv(kConfigGuardVariable);
    SetCurrentLanguage(Language::SimplifiedChinese);
  }
  virtual void OnBox(const dk::MessageRecord&) {}

  dk::CIpAddressCtrl& Ctrl(int id) { return dlg.IpCtrl(id); }
  // Fields run from left to right; nullopt leaves one blank.
  void SetFields(int id, std::optional<int> a, std::optional<int> b, std::optional<int> c,
                 std::optional<int> d) {
    Ctrl(id).SetField(0, a);
    Ctrl(id).SetField(1, b);
    Ctrl(id).SetField(2, c);
    Ctrl(id).SetField(3, d);
  }
  void SetAddress(int id, std::uint32_t value) { Ctrl(id).SetAddress(value); }
  std::uint32_t AddressOf(int id) {
    std::uint32_t v = 0;
    Ctrl(id).GetAddress(&v);
    return v;
  }

  Events events;
  RecordingHost host{events};
  RecordingLink link{events};
  RecordingClock clock{events};
  CPosDlg dlg;
  dk::ScopedRecorder recorder;
  std::vector<dk::MessageRecord> boxes;
};

// The text RecordingLink writes for a send on an open link.
inline std::string Send(const Bytes& bytes) {
  return "send " + ToHex(bytes);
}

}  // namespace nctest
