// The Bluetooth tool's window (template 102): the port choice, the Connection toggle, the three
// module commands and Exit. Its buttons run the procedures (quellin/procedures) on the program's
// one link (ProgramLink.h), and the window is their report: boxes for what they tell, the
// control states of WindowRules for the link's changes.
#pragma once

#include <QIcon>
#include <optional>
#include <span>
#include <string>

#include "dialogkit/dialog.h"
#include "quellin/procedures/ModuleProcedures.h"
#include "quellin/shell/ProgramLink.h"

class QComboBox;

namespace quellin {

struct WindowRules;

// The title's font: the dialog font at this character height (pixels) and weight, made once by
// the first window and kept for the life of the process.
struct FontDescription {
  int height = 0;
  int weight = 0;
};
extern std::optional<FontDescription> g_titleFont;

class CMyDlg : public dk::CDialog, private ModuleReport {
 public:
  explicit CMyDlg(dk::CDialog* parent = nullptr);

  bool OnInitDialog() override;
  void DoDataExchange(dk::CDataExchange* pDX) override;
  void OnSysCommand(unsigned id) override;  // the About entry

  // Message table. Defined in the file of their subsystem: Connection.cpp, CommandHandlers.cpp.
  void OnConnection();            // 1003: connect or disconnect
  void OnNameSet();               // 1006
  void OnPasswordSet();           // 1007
  void OnPairingPasswordQuery();  // 1008
  void OnExit();                  // 1010

  QComboBox* m_baudCombo = nullptr;  // 1002
  QComboBox* m_portCombo = nullptr;  // 1001
  std::string m_name;                // 1004
  std::string m_password;            // 1005
  QIcon m_hIcon;

 private:
  // The port and baud combos' texts as they show them (typed text included).
  PortChoice ShownPortChoice() const;
  void ApplyRules(const WindowRules& rules, bool touchBaudVisibility);

  // What the procedures report.
  void Tell(const Notice& notice) override;
  void BusyBegin() override {}  // the dialog layer shows the busy cursor for the whole click
  void BusyEnd() override {}
  void LinkChanged(LinkView view) override;
  void Answer(std::span<const std::uint8_t>) override {}  // the notice after it shows the answer

  LinkState& link_;
};

}  // namespace quellin
