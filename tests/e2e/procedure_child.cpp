// Tillora's IP reset as a program of its own, so that a test can end it with a signal while the
// procedure holds a temporary address: the same start as the program (the thread that takes the
// ending signals first), the real main window offscreen, the boxes printed instead of shown.
//
//   tillora-procedure-child PRINTER-ADDRESS [NEW-ADDRESS]
#include <arpa/inet.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogkit/ipaddress.h"
#include "dialogkit/messagebox.h"
#include "tillora/hostnet/HostAdapterGiveBack.h"
#include "tillora/resources/ids.h"
#include "tillora/window/PosDlg.h"

using namespace tillora;

namespace {

bool Value(const char* text, std::uint32_t* value) {
  in_addr a{};
  if (inet_pton(AF_INET, text, &a) != 1) return false;
  *value = ntohl(a.s_addr);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!giveback::StartGiveBackOnSignals(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  std::uint32_t printer = 0, fresh = 0;
  if (argc < 2 || !Value(argv[1], &printer) || (argc > 2 && !Value(argv[2], &fresh))) {
    std::fprintf(stderr, "usage: %s PRINTER-ADDRESS [NEW-ADDRESS]\n", argv[0]);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  dk::ScopedRecorder boxes;
  boxes.recorder().onShow = [](const dk::MessageRecord& m) {
    std::printf("box %s|%s\n", m.title.c_str(), m.text.c_str());
    std::fflush(stdout);
  };
  CPosDlg dlg;
  dlg.Create();
  dlg.IpCtrl(IDC_PRINTER_IP).SetAddress(printer);
  if (argc > 2) dlg.IpCtrl(IDC_NEW_IP).SetAddress(fresh);
  dlg.ComboSetCurSel(IDC_MODEL, dlg.ComboFindString(IDC_MODEL, -1, "RIR80 Evudeva"));
  dlg.OnModelKillFocus();
  dlg.OnSetIP();
  return 0;
}
