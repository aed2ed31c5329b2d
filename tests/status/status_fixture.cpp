/*
 * Drives a status dialog and reads back what it shows, next to what the simulated printer logged.
 * Checks and enabled flags come out in the order of kBoxIds, so two results compare index by
 * index. Waiting runs the Qt event loop instead of sleeping, so the dialog's timers and handlers
 * go on while a test waits.
 */
#include "tests/status/status_fixture.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/shell/PosApp.h"

using namespace tillora;

namespace statustest {

Boxes Checked(const dk::CDialog& dlg) {
  Boxes b{};
  for (std::size_t i = 0; i < kBoxIds.size(); ++i) b[i] = dlg.IsDlgButtonChecked(kBoxIds[i]);
  return b;
}

std::array<bool, 6> Enabled(const dk::CDialog& dlg) {
  std::array<bool, 6> e{};
  for (std::size_t i = 0; i < kBoxIds.size(); ++i) e[i] = dlg.IsDlgItemEnabled(kBoxIds[i]);
  return e;
}

bool AllDisabled(const dk::CDialog& dlg) {
  for (bool e : Enabled(dlg))
    if (e) return false;
  return true;
}

bool AllEnabled(const dk::CDialog& dlg) {
  for (bool e : Enabled(dlg))
    if (!e) return false;
  return true;
}

// kNames has to follow the order of kBoxIds; {1, 0, 0, 0, 1, 0} gives "DrawerOpened,CutPaper".
std::string Describe(const Boxes& boxes) {
  static const char* const kNames[] = {"DrawerOpened", "SystemBusy", "CoverOpened",
                                       "MovePaper",    "CutPaper",   "Paperless"};
  std::string s;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i]) s += std::string(s.empty() ? "" : ",") + kNames[i];
  return s.empty() ? "(none)" : s;
}

bool SpinUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    // One last look at the deadline, so a condition that came true since the check above still
    // counts.
    if (std::chrono::steady_clock::now() >= deadline) return pred();
    QTest::qWait(2);
  }
  return true;
}

void Spin(std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < deadline) QTest::qWait(2);
}

void Click(const dk::CDialog& dlg, int id) {
  QWidget* w = dlg.GetDlgItem(id);
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

std::size_t Queries(const testsim::SimProcess& sim, const std::string& conn) {
  std::size_t n = 0;
  for (const auto& l : sim.Events()) {
    if (l.kind != "rx" || l.Get("port") != "4000") continue;
    if (!conn.empty() && l.Get("conn") != conn) continue;
    const std::string hex = l.Get("hex");
    // Steps by whole bytes, two digits at a time, so "01B760" holds no match although the digits
    // 1B76 occur in it. Several queries in one record each count; one split over two records does
    // not.
    for (std::size_t at = 0; at + 4 <= hex.size(); at += 2)
      if (hex.compare(at, 4, "1B76") == 0) ++n;
  }
  return n;
}

bool IsStatusAccept(const testsim::SimEvent& l) {
  return l.kind == "accept" && l.Get("port") == "4000";
}

std::vector<std::string> SimArgs(std::vector<std::string> extra) {
  std::vector<std::string> args = {"--bind", "127.0.0.1", "--control", "{dir}/ctl"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

}  // namespace statustest
