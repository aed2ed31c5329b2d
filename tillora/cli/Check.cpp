/*
 * Decides whether a command can be carried out as given and turns its input into the Job to run.
 * Check goes through the model, the port, then the printer's address where one is needed, and last
 * the values of the command itself; the Bluetooth commands finish early with their own rules. The
 * order matters, because the address check falls back on the port already stored in the job. The
 * first failure ends the check with a Problem holding the text to show, and the job is then only
 * partly filled and not to be run.
 */
#include <string>

#include "platform/device_kind.h"
#include "platform/device_node.h"
#include "platform/port_name.h"
#include "platform/text_codec.h"
#include "tillora/cli/CliMessages.h"
#include "tillora/cli/Job.h"
#include "tillora/links/PortLink.h"
#include "tillora/procedures/Requests.h"
#include "tillora/resources/messages.h"
#include "tillora/resources/models.h"

namespace tillora::cli {

namespace {

bool IsQuellin(Verb verb) {
  return verb == Verb::BtName || verb == Verb::BtPassword || verb == Verb::BtAsk;
}

// The commands that reach the printer over the port of choice.
bool UsesPort(Verb verb) {
  // A new command that prints over the port has to be added here, or Check accepts it with a
  // network port that has no address.
  switch (verb) {
    case Verb::Print:
    case Verb::Cut:
    case Verb::Drawer:
    case Verb::Barcode:
    case Verb::TestPage:
    case Verb::DrawerMode:
      return true;
    default:
      return false;
  }
}

// The network procedures: the printer's address from --printer, else from an enet port.
bool UsesPrinterAddress(Verb verb) {
  return verb == Verb::Status || verb == Verb::ConnectTest || verb == Verb::SetIp ||
         verb == Verb::SetId;
}

std::string ModelList() {
  std::string out;
  for (std::string_view name : kModelNames) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

// The arguments are views, often of temporaries such as a std::to_string result; these live until
// the caller's full expression ends, which covers the call to Text.
Problem Say(const BilingualText& text, std::initializer_list<std::string_view> args = {}) {
  return Problem{args.size() == 0 ? Text(text) : Text(text, args)};
}

std::optional<Problem> CheckPort(const JobInput& input, Job& job) {
  if (!input.port) return std::nullopt;  // the window's default: the network, address blank
  const PortParse parsed = ParsePortOption(*input.port);
  switch (parsed.problem) {
    case PortProblem::None:
      break;
    case PortProblem::Address:
      return Say(tillora::msg::kEnterValidAddress);
    case PortProblem::BaudRate:
      // Names only the part after the last colon: for com:COM1:96x the message shows 96x.
      return Say(msg::kBadBaudRate, {input.port->substr(input.port->rfind(':') + 1)});
    case PortProblem::Kind:
    case PortProblem::Name:
      return Say(msg::kBadPort, {*input.port});
  }
  job.port = parsed.option;
  // A named port must be there, and be a port of its kind, before anything is sent.
  if (job.port.kind == PortKind::Com || job.port.kind == PortKind::Lpt) {
    // The port's kind selects which device kinds are accepted, so a parallel port's node given as
    // com: is refused, with the reason in why.
    const unsigned kinds =
        job.port.kind == PortKind::Com ? CPortLink::kComKinds : CPortLink::kLptKinds;
    std::string why;
    if (!platform::IsDeviceNodeOfKind(platform::PortDevicePath(job.port.name), kinds, &why))
      return Say(msg::kPortUnusable, {job.port.name, why});
  }
  return std::nullopt;
}

// An address given for the printer wins over that of the port. Having neither is no problem here:
// job.printer stays empty and Check decides whether the command can do without it.
std::optional<Problem> CheckPrinterAddress(const JobInput& input, Job& job) {
  if (input.printer) {
    job.printer = ParseAddress(*input.printer);
    if (!job.printer) return Say(tillora::msg::kEnterValidAddress);
  } else if (job.port.kind == PortKind::Enet && job.port.address) {
    job.printer = job.port.address;
  }
  return std::nullopt;
}

}  // namespace

// Fills job from scratch, so nothing of an earlier check remains in it. An empty return means the
// job is complete.
std::optional<Problem> Check(const JobInput& input, Job& job) {
  job = Job{};
  job.verb = input.verb;
  if (input.model) {
    const std::optional<std::size_t> model = ResolveModel(*input.model);
    if (!model) return Say(msg::kUnknownModel, {*input.model, ModelList()});
    job.model = *model;
  }
  if (std::optional<Problem> p = CheckPort(input, job)) return p;

  if (IsQuellin(input.verb)) {
    // Without a port option the job keeps the network default, so these commands need a com or usb
    // port to be named.
    if (job.port.kind != PortKind::Com && job.port.kind != PortKind::Usb)
      return Say(msg::kNotQuellinPort, {VerbName(input.verb)});
    if (!IsUtf8(input.text)) return Say(msg::kBadText, {"UTF-8"});
    job.text = input.text;
    return std::nullopt;
  }

  if (UsesPrinterAddress(input.verb)) {
    if (std::optional<Problem> p = CheckPrinterAddress(input, job)) return p;
    // Only the IP reset has a search for a printer at its factory address.
    if (!job.printer && input.verb != Verb::SetIp) return Say(tillora::msg::kEnterValidAddress);
  } else if (UsesPort(input.verb) && job.port.kind == PortKind::Enet && !job.port.address) {
    return Say(input.verb == Verb::Print ? tillora::msg::kEnterValidAddress
                                         : tillora::msg::kEnterValidAddressForCommand);
  }

  switch (input.verb) {
    case Verb::Print:
      // Comes before the hex check, which converts the text from UTF-8 to GBK.
      if (!IsUtf8(input.text)) return Say(msg::kBadText, {"UTF-8"});
      // Tested on the value as given, before it is narrowed to 32 bits below.
      if (input.repeat < tillora::kRepeatMin || input.repeat > tillora::kRepeatMax)
        return Say(msg::kRepeatOutOfRange,
                   {std::to_string(tillora::kRepeatMin), std::to_string(tillora::kRepeatMax)});
      if (input.hex && FindInvalidHexChar(platform::ToGbk(input.text)))
        return Say(tillora::msg::kEnterHexDigit);
      job.text = input.text;
      job.hex = input.hex;
      job.repeat = static_cast<std::int32_t>(input.repeat);
      break;
    case Verb::Cut:
      // Refused by position: index 0 is the first name in kModelNames, so reordering that list
      // changes which model this refuses.
      if (job.model == 0) return Say(msg::kNoCutter, {kModelNames[0]});
      break;
    case Verb::Barcode: {
      job.symbology = ResolveSymbology(input.symbology);
      if (!job.symbology) return Say(tillora::msg::kChooseBarcode);
      if (!IsUtf8(input.data)) return Say(msg::kBadText, {"UTF-8"});
      if (input.hex && FindInvalidHexChar(platform::ToGbk(input.data)))
        return Say(tillora::msg::kEnterHexDigit);
      // These bytes serve only the length and drawability checks; the job takes the text as given
      // together with its hex flag.
      const Bytes data = ParseBarcodeData(platform::ToGbk(input.data), input.hex);
      if (!BarcodeDataFits(data)) return Say(tillora::msg::kBarcodeTooLong);
      if (!BarcodeDataDrawable(*job.symbology, data))
        return Say(msg::kBarcodeNotDrawable, {job.symbology->comboTextEnglish});
      if (input.height) {
        // The range must be tested before the cast, since 256 would become 0 in eight bits.
        // Without a height the job's own default stays.
        if (*input.height < 0 || *input.height > 255)
          return Say(msg::kRepeatOutOfRange, {"0", "255"});
        job.height = static_cast<std::uint8_t>(*input.height);
      }
      job.data = input.data;
      job.hex = input.hex;
      break;
    }
    case Verb::DrawerMode: {
      const std::optional<std::int32_t> mode = ParseDrawerMode(input.mode);
      if (!mode) return Say(msg::kBadDrawerMode, {input.mode});
      job.drawerMode = *mode;
      break;
    }
    case Verb::SetIp: {
      // Two separate tests: the text must parse as an address, and that address must also be one a
      // host can have.
      const std::optional<std::uint32_t> address = ParseAddress(input.newAddress);
      if (!address) return Say(tillora::msg::kEnterValidAddress);
      if (!IsHostAddress(*address)) return Say(msg::kNotAHostAddress, {input.newAddress});
      job.newAddress = *address;
      break;
    }
    case Verb::SetId: {
      const auto id = ParseEthernetId(input.id);
      if (!id) return Say(tillora::msg::kEnterCompleteId);
      job.id = *id;
      break;
    }
    case Verb::Status:
      job.watch = input.watch;
      break;
    // The remaining commands carry no values of their own; the port and address checks above were
    // all they needed.
    default:
      break;
  }
  return std::nullopt;
}

// These names match the subcommands in CliMain, so a change has to be made in both places. The
// switch has no default, which lets a compiler warn when a new verb is left out.
const char* VerbName(Verb verb) {
  switch (verb) {
    case Verb::Print:
      return "print";
    case Verb::Cut:
      return "cut";
    case Verb::Drawer:
      return "drawer";
    case Verb::Barcode:
      return "barcode";
    case Verb::TestPage:
      return "test-page";
    case Verb::DrawerMode:
      return "drawer-mode";
    case Verb::Status:
      return "status";
    case Verb::ConnectTest:
      return "connect-test";
    case Verb::SetIp:
      return "set-ip";
    case Verb::SetId:
      return "set-id";
    case Verb::Host:
      return "host";
    case Verb::Ports:
      return "ports";
    case Verb::BtName:
      return "bt-name";
    case Verb::BtPassword:
      return "bt-password";
    case Verb::BtAsk:
      return "bt-ask";
  }
  return "?";
}

}  // namespace tillora::cli
