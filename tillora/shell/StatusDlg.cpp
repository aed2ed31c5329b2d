#include "tillora/shell/StatusDlg.h"

#include <array>

#include "dialogkit/virtual_keys.h"
#include "platform/clock.h"
#include "tillora/protocol/Status.h"
#include "tillora/resources/messages.h"
#include "tillora/resources/templates.h"

namespace tillora {

namespace {

// Exit has no entry: as the cancel button it ends the dialog through OnCancel.
const dk::MessageEntry<CStatusDlg> kMessageMap[] = {
    {IDC_STATUS_START, dk::Event::Clicked, &CStatusDlg::OnStartMonitor},
    {IDC_STATUS_STOP, dk::Event::Clicked, &CStatusDlg::OnStopMonitor},
};

constexpr unsigned kPollTimer = 1;
constexpr unsigned kPollPeriodMs = kStatusPollPeriodMs;
// Flags older than this are no longer the printer's state: the boxes go grey until it answers.
constexpr std::uint64_t kLiveForMs = kStatusLiveForMs;

// The six boxes in the order they are enabled, set and cleared.
constexpr std::array<int, 6> kBoxes = {IDC_STATUS_DRAWER_OPENED, IDC_STATUS_SYSTEM_BUSY,
                                       IDC_STATUS_COVER_OPENED,  IDC_STATUS_MOVE_PAPER,
                                       IDC_STATUS_CUT_PAPER,     IDC_STATUS_PAPERLESS};

}  // namespace

CStatusDlg::CStatusDlg(std::uint32_t address, dk::CDialog* parent)
    : dk::CDialog(StatusTemplate(), parent),
      m_printerAddress(address),
      m_clock(platform::CurrentClock()),
      m_reader(m_link, m_clock) {
  BindMessageMap(this, kMessageMap);
}

CStatusDlg::~CStatusDlg() = default;

void CStatusDlg::DoDataExchange(dk::CDataExchange*) {}

bool CStatusDlg::PreTranslateMessage(const dk::KeyMessage& msg) {
  // Escape must not close the monitor: only Exit and the close box do.
  if (msg.virtualKey == dk::VK_ESCAPE) return true;
  return dk::CDialog::PreTranslateMessage(msg);
}

bool CStatusDlg::OnInitDialog() {
  dk::CDialog::OnInitDialog();
  for (const ControlText& t : kStatusTexts) SetDlgItemText(t.controlId, Text(t.text));
  for (int id : kBoxes) EnableDlgItem(id, false);
  return true;
}

void CStatusDlg::OnStartMonitor() {
  if (!m_reader.Connect(m_printerAddress)) {
    MessageBox(Text(msg::kGetDataFailed), "Error", dk::Icon::Stop);
    return;
  }
  EnableBoxes(true);
  m_lastAnswerMs = m_clock.MonotonicMs();
  SetTimer(kPollTimer, kPollPeriodMs);
}

void CStatusDlg::OnTimer(unsigned) {
  const std::optional<StatusFlags> flags = m_reader.Poll();
  const std::uint64_t now = m_clock.MonotonicMs();
  if (!flags) {
    // A printer that hung up or stopped answering: its last flags stay, greyed, and polling goes
    // on without a message.
    if (now - m_lastAnswerMs >= kLiveForMs) EnableBoxes(false);
    return;
  }
  m_lastAnswerMs = now;
  EnableBoxes(true);
  const bool checked[] = {flags->DrawerOpened, flags->SystemBusy, flags->CoverOpened,
                          flags->MovePaper,    flags->CutPaper,   flags->Paperless};
  for (std::size_t i = 0; i < kBoxes.size(); ++i) CheckDlgButton(kBoxes[i], checked[i] ? 1 : 0);
}

void CStatusDlg::EnableBoxes(bool enable) {
  for (int id : kBoxes) {
    if (IsDlgItemEnabled(id) != enable) EnableDlgItem(id, enable);
  }
}

void CStatusDlg::OnStopMonitor() {
  KillTimer(kPollTimer);
  for (int id : kBoxes) CheckDlgButton(id, 0);
  EnableBoxes(false);
  // The link stays connected: the next start or the window's end closes it.
}

}  // namespace tillora

#include "dialogkit/ipaddress.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

void CPosDlg::OnState() {
  // The monitor always speaks TCP, whatever port kind is chosen; blank fields read as 0.
  std::uint32_t address = 0;
  IpCtrl(IDC_PRINTER_IP).GetAddress(&address);
  CStatusDlg dlg(address);
  dlg.DoModal();
}

}  // namespace tillora
