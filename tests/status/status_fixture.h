// Helpers for the status monitor tests: the six boxes, the language, a real event loop and the
// virtual printer's view of the queries.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogkit/dialog.h"
#include "tests/support/language_scope.h"
#include "tests/support/modal_hook.h"
#include "tests/support/sim_client.h"
#include "tests/support/sim_process.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"

namespace statustest {

using namespace tillora;

constexpr std::uint32_t kLoopback = 0x7F000001;  // 127.0.0.1

// The boxes by flag: DrawerOpened, SystemBusy, CoverOpened, MovePaper, CutPaper, Paperless.
constexpr std::array<int, 6> kBoxIds = {IDC_STATUS_DRAWER_OPENED, IDC_STATUS_SYSTEM_BUSY,
                                        IDC_STATUS_COVER_OPENED,  IDC_STATUS_MOVE_PAPER,
                                        IDC_STATUS_CUT_PAPER,     IDC_STATUS_PAPERLESS};
using Boxes = std::array<int, 6>;  // check state of each box, in the order of kBoxIds

Boxes Checked(const dk::CDialog& dlg);
std::array<bool, 6> Enabled(const dk::CDialog& dlg);
bool AllDisabled(const dk::CDialog& dlg);
bool AllEnabled(const dk::CDialog& dlg);
std::string Describe(const Boxes& boxes);

using testlang::LanguageScope;

using testmodal::ScopedHook;

// Runs the Qt event loop for real (timers fire, handlers block as they do) until pred holds or
// timeout passes; returns pred's last result.
bool SpinUntil(const std::function<bool()>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(3));
void Spin(std::chrono::milliseconds duration);

// A real left click on the control.
void Click(const dk::CDialog& dlg, int id);

// ESC v queries the printer received on port 4000 (of one connection when conn is not empty).
std::size_t Queries(const testsim::SimProcess& sim, const std::string& conn = "");
bool IsStatusAccept(const testsim::SimEvent& l);

// The printer with a control channel, started in the test's private namespace.
std::vector<std::string> SimArgs(std::vector<std::string> extra = {});

}  // namespace statustest
