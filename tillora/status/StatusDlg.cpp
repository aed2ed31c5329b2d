#include "tillora/status/StatusDlg.h"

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

constexpr std::uint16_t kStatusPort = 4000;
constexpr unsigned kPollTimer = 1;
constexpr unsigned kPollPeriodMs = 10;
// The printer needs this long to answer ESC v; the link's receive does not wait for it.
constexpr unsigned kReplyWaitMs = 100;
constexpr std::size_t kReplyMax = 5;
// Flags older than this are no longer the printer's state: the boxes go grey until it answers.
constexpr std::uint64_t kLiveForMs = 1000;

// The six boxes in the order they are enabled, set and cleared.
constexpr std::array<int, 6> kBoxes = {IDC_STATUS_DRAWER_OPENED, IDC_STATUS_SYSTEM_BUSY,
                                       IDC_STATUS_COVER_OPENED,  IDC_STATUS_MOVE_PAPER,
                                       IDC_STATUS_CUT_PAPER,     IDC_STATUS_PAPERLESS};

}  // namespace

CStatusDlg::CStatusDlg(std::uint32_t address, dk::CDialog* parent)
    : dk::CDialog(StatusTemplate(), parent), m_printerAddress(address) {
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
  m_link.SetPort(kStatusPort);
  if (!m_link.ConnectAddress(m_printerAddress)) {
    MessageBox(Text(msg::kGetDataFailed), "Error", dk::Icon::Stop);
    return;
  }
  EnableBoxes(true);
  m_lastAnswerMs = platform::CurrentClock().MonotonicMs();
  SetTimer(kPollTimer, kPollPeriodMs);
}

void CStatusDlg::OnTimer(unsigned) {
  m_link.Send(kStatusQuery.data(), kStatusQuery.size());  // a failed send shows up as no reply
  platform::CurrentClock().Sleep(kReplyWaitMs);
  std::array<std::uint8_t, kReplyMax> reply{};
  std::size_t count = reply.size();
  std::optional<StatusFlags> flags;
  if (m_link.Receive(reply.data(), &count)) {
    if (count == reply.size()) DiscardLeftoverReply();
    flags = DecodeStatusReply(reply.data(), count);
  }
  const std::uint64_t now = platform::CurrentClock().MonotonicMs();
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

// Replies have no framing. When late answers pile up, a full read leaves the rest of them queued,
// and the next poll would decode from the middle of a reply and show flags the printer never
// sent. Dropping what is left starts the next poll on the boundary of a fresh answer.
void CStatusDlg::DiscardLeftoverReply() {
  constexpr int kMaxReads = 16;  // a printer that never stops talking cannot hold the window
  std::array<std::uint8_t, 256> scrap{};
  for (int i = 0; i < kMaxReads; ++i) {
    std::size_t n = scrap.size();
    if (!m_link.Receive(scrap.data(), &n) || n < scrap.size()) return;
  }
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
