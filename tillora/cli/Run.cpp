/*
 * Carries out one checked command and gathers what came of it into a Result. Run picks the path by
 * verb: host and ports are answered from the computer itself, the three Bt verbs go to
 * RunModuleCommand, and the rest go through RunPrinter to the printer procedures. Those procedures
 * speak through a report object, whose Teller stores each message in the Result and, with
 * printAsTold, prints it at once. Their outcome becomes the exit code through ExitOf. Writes to
 * the streams are flushed under an OutputGuard, so that an ending signal's words do not land
 * inside a line.
 */
#include "tillora/cli/Run.h"

#include <ostream>
#include <string>

#include "platform/clock.h"
#include "quellin/procedures/ModuleProcedures.h"
#include "tillora/cli/CliMessages.h"
#include "tillora/cli/Interrupt.h"
#include "tillora/cli/Ports.h"
#include "tillora/commands/Commands.h"
#include "tillora/hostnet/HostAdapter.h"
#include "tillora/links/NetLink.h"
#include "tillora/links/UsbLink.h"
#include "tillora/netconfig/Procedures.h"
#include "tillora/procedures/Report.h"
#include "tillora/resources/models.h"
#include "tillora/status/StatusRead.h"

namespace tillora::cli {

namespace {

// Keeps what the procedure tells and, unless --json, prints it at once: a person at the terminal
// sees each message when the window would have shown its box.
class Teller {
 public:
  // Both references must outlive the Teller; in Run the Result is a local declared before it.
  Teller(Result& result, const RunOptions& options) : result_(result), options_(options) {}

  // Breaks in the text are folded here, while the reason is kept as it came. The guard covers the
  // print alone, and std::endl flushes before it is let go, as OutputGuard asks. A null stream
  // drops the line but not the record: the message still reaches result_.told.
  void Say(bool failure, const std::string& text, const std::string& reason) {
    Told told{.failure = failure, .text = OneLine(text), .reason = reason};
    if (options_.printAsTold) {
      OutputGuard guard;
      std::ostream* to = failure ? options_.err : options_.out;
      if (to) *to << LineOf(told) << std::endl;
    }
    result_.told.push_back(std::move(told));
  }

 private:
  Result& result_;
  const RunOptions& options_;
};

// Ties a printer procedure's report to the Result: messages go through the Teller, and an address
// change is written straight into result_, the last one winning.
class CliReport final : public Report {
 public:
  explicit CliReport(Teller& teller, Result& result) : teller_(teller), result_(result) {}
  void Tell(const Message& message) override {
    // Whatever is not plain information counts as a failure: it goes to err, and ToJson prefers it
    // for message. The exit code is not touched here; it comes from the Outcome.
    teller_.Say(message.severity != Severity::Information, message.ShownText(), message.reason);
  }
  void Busy(bool) override {}
  void PrinterAddressChanged(std::uint32_t address) override { result_.address = address; }

 private:
  Teller& teller_;
  Result& result_;
};

class CliModuleReport final : public quellin::ModuleReport {
 public:
  explicit CliModuleReport(Teller& teller) : teller_(teller) {}
  void Tell(const quellin::Notice& notice) override {
    // A notice with neither text nor reason would print a blank line and leave an empty entry in
    // messages.
    if (notice.text.empty() && notice.reason.empty()) return;
    teller_.Say(notice.severity != quellin::Severity::Information, notice.text, notice.reason);
  }
  void BusyBegin() override {}
  void BusyEnd() override {}
  void LinkChanged(quellin::LinkView) override {}
  // The answer is described by the notice that follows; it holds the password, so it is kept
  // nowhere else.
  void Answer(std::span<const std::uint8_t>) override {}

 private:
  Teller& teller_;
};

// Without a default case a compiler can warn when a new Outcome has no exit code here; the return
// after the switch covers a value outside the enumerators.
int ExitOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::Done:
      return kExitDone;
    case Outcome::BadInput:
      return kExitBadInput;
    case Outcome::NoRight:
      return kExitNoRight;
    case Outcome::Failed:
      return kExitFailed;
  }
  return kExitFailed;
}

// NoAnswer shares kExitFailed with Failed, so only the messages can tell the two apart.
int ExitOf(quellin::Outcome outcome) {
  switch (outcome) {
    case quellin::Outcome::Done:
      return kExitDone;
    case quellin::Outcome::BadInput:
      return kExitBadInput;
    case quellin::Outcome::NoAnswer:
    case quellin::Outcome::Failed:
      return kExitFailed;
  }
  return kExitFailed;
}

PortRequest PortOf(const Job& job) {
  PortRequest request;
  request.port.kind = job.port.kind;
  request.port.address = job.port.address.value_or(0);
  // A missing address also becomes 0 above, so this flag is what tells it from a given 0.0.0.0.
  request.addressBlank = !job.port.address;
  if (job.port.kind == PortKind::Com) {
    request.port.comName = job.port.name;
    request.port.baudRate = job.port.baudRate;
  } else {
    // The window's other choices as it starts: COM1 at 9600, LPT1.
    request.port.comName = "COM1";
    request.port.baudRate = kDefaultBaudRate;
  }
  request.port.lptName = job.port.kind == PortKind::Lpt ? job.port.name : "LPT1";
  return request;
}

int BarcodeRow(const BarcodeSymbology* row) {
  return row ? row->index : -1;
}

// The computer's first Ethernet adapter as the window shows it: 0.0.0.0 without one.
nlohmann::json HostJson() {
  CHostAdapter adapter;
  adapter.Refresh();
  const auto or0 = [](const std::string& dotted) { return dotted.empty() ? "0.0.0.0" : dotted; };
  return {{"adapter", adapter.adapterName()},
          {"address", or0(adapter.address())},
          {"mask", or0(adapter.mask())}};
}

// Null means the listing failed and error holds why; a computer with no ports gives an empty
// array. Run relies on the difference.
nlohmann::json PortsJson(std::string* error) {
  const auto ports = ListPorts(error);
  if (!ports) return nullptr;
  nlohmann::json list = nlohmann::json::array();
  for (const PortEntry& e : *ports)
    list.push_back({{"kind", e.kind},
                    {"port", e.port},
                    {"node", e.node},
                    {"group", e.group},
                    {"may_open", e.mayOpen}});
  return list;
}

// Maps a Job onto the request of one procedure and returns its Outcome. Where a request has a
// blank flag, value and flag go together: without --printer, printer is 0 and printerBlank is
// true.
Outcome RunPrinter(const Job& job, CliReport& report, Result& result) {
  platform::Clock& clock = platform::CurrentClock();
  CUsbLink keptUsb;  // closed: every command opens the USB printer afresh and lets it go
  const CommandSide side{.keptUsb = keptUsb, .clock = clock};
  const PortRequest port = PortOf(job);
  switch (job.verb) {
    case Verb::Print:
      return PrintText({.port = port, .content = job.text, .hex = job.hex, .repeat = job.repeat},
                       report, side);
    case Verb::Cut:
      return Cut({.port = port}, report, side);
    case Verb::Drawer:
      return KickDrawer({.port = port}, report, side);
    case Verb::Barcode:
      // As in the window: the height goes out when its box is left, before the barcode.
      if (job.height) {
        const Outcome o = SetBarHeight({.port = port, .height = *job.height}, report, side);
        // A height that could not be set ends the command with that outcome, and no barcode is
        // sent.
        if (o != Outcome::Done) return o;
      }
      return PrintBarcode(
          {.port = port, .symbology = BarcodeRow(job.symbology), .data = job.data, .hex = job.hex},
          report, side);
    case Verb::TestPage:
      return PrintTestPage({.port = port, .tellNotOpened = true}, report, side);
    case Verb::DrawerMode:
      return SetDrawerMode({.port = port, .mode = job.drawerMode}, report, side);
    case Verb::Status:
      // This request carries no blank flag, so a missing printer goes in as 0. The flags arrive in
      // result.flags, from which Run prints its line.
      return ReadStatus({.printer = job.printer.value_or(0)}, report, clock, result.flags);
    case Verb::ConnectTest: {
      CHostAdapter host;
      CNetLink link;
      return TestConnection({.printer = job.printer.value_or(0), .printerBlank = !job.printer},
                            report, host, link);
    }
    case Verb::SetIp: {
      CHostAdapter host;
      CNetLink link;
      // job.model must be a valid index into kModelNames by now: Run takes a checked Job.
      return ResetPrinterIp({.model = std::string(kModelNames[job.model]),
                             .printer = job.printer.value_or(0),
                             .printerBlank = !job.printer,
                             .newAddress = job.newAddress,
                             .newBlank = false},
                            report, host, link, clock);
    }
    case Verb::SetId: {
      CHostAdapter host;
      CNetLink link;
      return ResetPrinterId({.model = std::string(kModelNames[job.model]),
                             .printer = job.printer.value_or(0),
                             .printerBlank = !job.printer,
                             .id = job.id,
                             .idBlank = false},
                            report, host, link, clock);
    }
    // Run sends host, ports and the Bt verbs elsewhere. A new Verb without a case of its own still
    // compiles, ends up here and exits with 2.
    default:
      return Outcome::BadInput;
  }
}

// Whatever is neither BtName nor BtPassword asks for the password, so call it only for the three
// Bt verbs.
quellin::ModuleCommand ModuleCommandOf(Verb verb) {
  if (verb == Verb::BtName) return quellin::ModuleCommand::SetName;
  if (verb == Verb::BtPassword) return quellin::ModuleCommand::SetPassword;
  return quellin::ModuleCommand::AskPassword;
}

}  // namespace

bool MayHoldTemporaryAddress(Verb verb) {
  // Only the IP reset gives the computer an address next to a printer outside its subnet; the
  // ID reset and the connection test touch no more than the ARP table.
  return verb == Verb::SetIp;
}

Result Run(const Job& job, const RunOptions& options) {
  platform::Clock& clock = platform::CurrentClock();
  const std::uint64_t start = clock.MonotonicMs();
  Result result;
  result.verb = job.verb;
  Teller teller(result, options);
  switch (job.verb) {
    case Verb::Host:
      // The listing bypasses the Teller: told stays empty, and ToJson gives an empty message
      // beside data.
      result.data = HostJson();
      if (options.printAsTold && options.out) {
        OutputGuard guard;
        const std::string name = result.data["adapter"].get<std::string>();
        *options.out << (name.empty() ? "-" : name) << " "
                     << result.data["address"].get<std::string>() << " "
                     << result.data["mask"].get<std::string>() << std::endl;
      }
      break;
    case Verb::Ports: {
      std::string why;
      result.data = PortsJson(&why);
      // data is null on this path, so ToJson leaves it out and the cause is told as the message.
      // An empty array passes on, prints no line and exits with 0.
      if (result.data.is_null()) {
        result.exit = kExitFailed;
        teller.Say(true, why, "");
        break;
      }
      if (options.printAsTold && options.out) {
        OutputGuard guard;
        for (const auto& e : result.data)
          *options.out << e["port"].get<std::string>() << "\t" << e["node"].get<std::string>()
                       << "\tgroup " << e["group"].get<std::string>()
                       << (e["kind"] == "pty" ? "\tpseudo-terminal" : "")
                       << (e["may_open"].get<bool>() ? "" : "\t(not for this user)") << std::endl;
      }
      break;
    }
    case Verb::BtName:
    case Verb::BtPassword:
    case Verb::BtAsk: {
      quellin::ModuleRequest request;
      request.command = ModuleCommandOf(job.verb);
      // Only USB is told apart here; a COM and an LPT port both pass as a name and a baud rate.
      request.port.usb = job.port.kind == PortKind::Usb;
      request.port.name = job.port.name;
      request.port.baud = job.port.baudRate;
      request.text = job.text;
      CliModuleReport report(teller);
      result.exit = ExitOf(quellin::RunModuleCommand(request, report));
      break;
    }
    default: {
      CliReport report(teller, result);
      result.exit = ExitOf(RunPrinter(job, report, result));
      // The flags are not a message, so the Teller has not printed them; with printAsTold off they
      // are found in the Result alone.
      if (job.verb == Verb::Status && result.flags && options.printAsTold && options.out) {
        OutputGuard guard;
        *options.out << FlagsLine(*result.flags) << std::endl;
      }
      break;
    }
  }
  result.elapsedMs = static_cast<std::int64_t>(clock.MonotonicMs() - start);
  return result;
}

}  // namespace tillora::cli
