// The three module commands: set the Bluetooth name, set the pairing password, ask for the
// pairing password. Each goes out on the connected link, which is closed and reopened around it.
#include <string>
#include <utility>

#include "platform/text_codec.h"
#include "quellin/links/LinkIo.h"
#include "quellin/procedures/LinkSteps.h"
#include "quellin/procedures/Messages.h"
#include "quellin/protocol/ModuleAnswer.h"
#include "quellin/protocol/ModuleCommands.h"

namespace quellin {

namespace {

// Far more than any answer to the query; a device that keeps sending is not listened to longer.
constexpr std::size_t kAnswerReadMax = 4096;

// Whether the link is closed and opened again around the bytes. A window keeps its link for the
// next command; a single command closes it right after, and a reopen would only repeat the
// connect that has just been made.
enum class Reopens { AroundTheBytes, Never };

// A write that did not go out whole is told; a reopen that left the link disconnected has said
// what it had to say, and nothing was written.
bool Written(bool whole, const LinkState& link, std::string reason, ModuleReport& report) {
  if (!whole && link.connected)
    report.Tell(MakeNotice(kSendFailedText, Severity::Plain, std::move(reason)));
  return whole;
}

Outcome SendSetting(LinkState& link, const PortChoice& port, const Bytes& command, Reopens reopens,
                    ModuleReport& report) {
  const bool reopen = reopens == Reopens::AroundTheBytes;
  const std::span<const std::uint8_t> all(command);
  // A USB printer is reopened before the bytes, so that they go to the device present now.
  if (reopen && port.usb) ReopenLink(link, port, report);
  // Two writes, the head and then the text; the text does not follow a head that failed.
  std::string reason;
  const bool whole = WriteLink(link.handle, all.first(kSettingHeadSize), &reason) &&
                     WriteLink(link.handle, all.subspan(kSettingHeadSize), &reason);
  Written(whole, link, std::move(reason), report);
  // A serial port is reopened after them: fresh line settings and empty buffers for the next.
  if (reopen && !port.usb) ReopenLink(link, port, report);
  return whole ? Outcome::Done : Outcome::Failed;
}

// Whether the text fits the setting's length byte; the person is told when it does not.
bool Fits(const Bytes& gbk, const char* tooLong, ModuleReport& report) {
  if (SettingTextFits(gbk)) return true;
  report.Tell(MakeNotice(tooLong, Severity::Plain));
  return false;
}

Outcome Query(LinkState& link, const PortChoice& port, Reopens reopens, ModuleReport& report) {
  if (link.handle.IsInvalid()) {
    report.Tell(MakeNotice(kPortFailedText, Severity::Plain));
    link.handle.Close();  // zero; the link stays connected, as the window shows it
    return Outcome::Failed;
  }
  const bool reopen = reopens == Reopens::AroundTheBytes;
  if (reopen && port.usb) ReopenLink(link, port, report);
  // The answer is listened for before a serial port is reopened: the reopen empties the
  // receive buffer. A query that did not go out has no answer to wait for.
  Outcome outcome = Outcome::Failed;
  std::string reason;
  if (Written(WriteLink(link.handle, kPairingPasswordQuery, &reason), link, std::move(reason),
              report)) {
    const AnswerRead answer =
        ReadAnswer(link.handle, kAnswerWindowMs, kAnswerQuietMs, kAnswerReadMax);
    if (answer.failed) {
      report.Tell(MakeNotice(kAnswerUnreadableText, Severity::Error, answer.reason));
    } else {
      // The answer holds the pairing password: it goes to the person who asked and is kept
      // nowhere.
      if (!answer.bytes.empty()) report.Answer(answer.bytes);
      const std::string said = DescribeModuleAnswer(answer.bytes, kAnswerWindowMs);
      report.Tell(MakeNotice(said.c_str(),
                             answer.bytes.empty() ? Severity::Warning : Severity::Information));
      outcome = answer.bytes.empty() ? Outcome::NoAnswer : Outcome::Done;
    }
  }
  if (reopen && !port.usb) ReopenLink(link, port, report);
  return outcome;
}

}  // namespace

Outcome SetModuleName(LinkState& link, const PortChoice& port, std::string_view name,
                      ModuleReport& report) {
  const Bytes gbk = platform::ToGbk(name);
  if (!Fits(gbk, kNameTooLongText, report)) return Outcome::BadInput;
  BusyScope busy(report);
  return SendSetting(link, port, BuildNameSetCommand(gbk), Reopens::AroundTheBytes, report);
}

Outcome SetPairingPassword(LinkState& link, const PortChoice& port, std::string_view password,
                           ModuleReport& report) {
  const Bytes gbk = platform::ToGbk(password);
  if (!Fits(gbk, kPasswordTooLongText, report)) return Outcome::BadInput;
  BusyScope busy(report);
  return SendSetting(link, port, BuildPasswordSetCommand(gbk), Reopens::AroundTheBytes, report);
}

Outcome AskPairingPassword(LinkState& link, const PortChoice& port, ModuleReport& report) {
  BusyScope busy(report);
  return Query(link, port, Reopens::AroundTheBytes, report);
}

Outcome RunModuleCommand(const ModuleRequest& request, ModuleReport& report) {
  // The text and the rate are checked before anything is opened: a command that cannot be sent
  // touches no port.
  if (!RateFits(request.port, report)) return Outcome::BadInput;
  Bytes command;
  if (request.command != ModuleCommand::AskPassword) {
    const bool name = request.command == ModuleCommand::SetName;
    const Bytes gbk = platform::ToGbk(request.text);
    if (!Fits(gbk, name ? kNameTooLongText : kPasswordTooLongText, report))
      return Outcome::BadInput;
    command = name ? BuildNameSetCommand(gbk) : BuildPasswordSetCommand(gbk);
  }
  BusyScope busy(report);
  LinkState link;
  if (ConnectLink(link, request.port, report) == LinkView::Disconnected) return Outcome::Failed;
  const Outcome outcome = request.command == ModuleCommand::AskPassword
                              ? Query(link, request.port, Reopens::Never, report)
                              : SendSetting(link, request.port, command, Reopens::Never, report);
  DisconnectLink(link, report);
  return outcome;
}

}  // namespace quellin
