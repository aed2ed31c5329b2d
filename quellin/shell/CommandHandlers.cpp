// The three module commands: set the Bluetooth name, set the pairing password, ask for the
// pairing password. Each goes out on the open link, which is closed and reopened around it.
#include "platform/text_codec.h"
#include "quellin/links/LinkIo.h"
#include "quellin/links/LinkState.h"
#include "quellin/protocol/ModuleAnswer.h"
#include "quellin/protocol/ModuleCommands.h"
#include "quellin/resources/strings.h"
#include "quellin/resources/templates.h"
#include "quellin/shell/MyDlg.h"

namespace quellin {

namespace {

// Far more than any answer to the query; a device that keeps sending is not listened to longer.
constexpr std::size_t kAnswerReadMax = 4096;

bool IsUsbPort(const std::string& portText) {
  return portText == "USB";
}

}  // namespace

void CMyDlg::ReconnectLink() {
  OnConnection();  // connected: closes the link
  OnConnection();  // opens it again with the port and baud texts still shown
}

void CMyDlg::OnNameSet() {
  UpdateData(true);
  const Bytes name = platform::ToGbk(m_name);
  if (!SettingTextFits(name)) {
    MessageBox(kNameTooLongText, kProgramName, dk::Icon::None);
    return;
  }
  SendSetting(BuildNameSetCommand(name));
}

void CMyDlg::OnPasswordSet() {
  UpdateData(true);
  const Bytes password = platform::ToGbk(m_password);
  if (!SettingTextFits(password)) {
    MessageBox(kPasswordTooLongText, kProgramName, dk::Icon::None);
    return;
  }
  SendSetting(BuildPasswordSetCommand(password));
}

// A write that did not go out whole is reported; a reconnect that left the window disconnected
// has said what it had to say, and nothing was written.
bool CMyDlg::Written(bool whole) {
  if (!whole && g_bConnected) MessageBox(kSendFailedText, kProgramName, dk::Icon::None);
  return whole;
}

void CMyDlg::SendSetting(const Bytes& command) {
  const std::string port = GetDlgItemText(IDC_PORT);
  const std::span<const std::uint8_t> all(command);
  // A USB printer is reopened before the bytes, so that they go to the device present now.
  if (IsUsbPort(port)) ReconnectLink();
  // Two writes, the head and then the text; the text does not follow a head that failed.
  Written(WriteLink(g_hLink, all.first(kSettingHeadSize)) &&
          WriteLink(g_hLink, all.subspan(kSettingHeadSize)));
  // A serial port is reopened after them: fresh line settings and empty buffers for the next.
  if (!IsUsbPort(port)) ReconnectLink();
}

void CMyDlg::OnPairingPasswordQuery() {
  if (g_hLink.IsInvalid()) {
    MessageBox(kPortFailedText, kProgramName, dk::Icon::None);
    g_hLink.Close();  // zero; the window keeps its connected state
    return;
  }
  const std::string port = GetDlgItemText(IDC_PORT);
  if (IsUsbPort(port)) ReconnectLink();
  // The answer is listened for before a serial port is reopened: the reopen empties the
  // receive buffer. A query that did not go out has no answer to wait for.
  if (Written(WriteLink(g_hLink, kPairingPasswordQuery))) {
    const AnswerRead answer = ReadAnswer(g_hLink, kAnswerWindowMs, kAnswerQuietMs, kAnswerReadMax);
    if (answer.failed)
      MessageBox(kAnswerUnreadableText, kProgramName, dk::Icon::Stop);
    else
      ShowModuleAnswer(answer.bytes);
  }
  if (!IsUsbPort(port)) ReconnectLink();
}

void CMyDlg::ShowModuleAnswer(std::span<const std::uint8_t> answer) {
  // The answer holds the pairing password: it is shown to the user who asked and kept nowhere.
  MessageBox(DescribeModuleAnswer(answer, kAnswerWindowMs), kProgramName,
             answer.empty() ? dk::Icon::Exclamation : dk::Icon::Information);
}

}  // namespace quellin
