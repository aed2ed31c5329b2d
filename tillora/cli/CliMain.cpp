// The command line's options and commands, read and run: every procedure of the printer utility
// and of the Bluetooth module tool, for one printer or a list of them. No display, no window: the
// same procedures, bytes, waits and texts as the windows, failures on standard error with the
// system's reason.
#include "tillora/cli/CliMain.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tillora/cli/Batch.h"
#include "tillora/cli/CliMessages.h"
#include "tillora/cli/Interrupt.h"
#include "tillora/cli/Job.h"
#include "tillora/cli/Run.h"
#include "tillora/resources/InterfaceLanguage.h"

namespace tillora::cli {

namespace {

// zh* in the locale's language variables (the first one set, as the C library takes them) is
// Chinese; anything else English.
Language LanguageOfLocale() {
  // An empty variable counts as unset: LC_ALL="" with LANG=zh_CN.UTF-8 gives Chinese, while
  // LC_ALL=C with the same LANG gives English.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v)
      return std::strncmp(v, "zh", 2) == 0 ? Language::SimplifiedChinese : Language::English;
  }
  return Language::English;
}

// Reads a whole file, or the given stream when path is "-". On false, why holds the system's
// reason and the caller makes the message.
bool ReadAll(const std::string& path, std::istream& stdinStream, std::string& text,
             std::string& why) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(stdinStream), std::istreambuf_iterator<char>());
    if (stdinStream.bad()) {
      why = std::strerror(errno);
      return false;
    }
    return true;
  }
  // Binary mode keeps the bytes as they are, so line ends reach the CSV reader unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = std::strerror(errno);
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Every command of the line, in the order the help lists them.
constexpr const char* kCommandNames[] = {
    "print",  "cut",    "drawer", "barcode", "test-page", "drawer-mode", "status", "connect-test",
    "set-ip", "set-id", "host",   "ports",   "bt-name",   "bt-password", "bt-ask", "batch"};

// Calls the caller's hook, if there is one, before any work. An empty hook counts as success; when
// the hook refuses, its reason goes to err and CliMain ends with kExitFailed.
bool Prepare(BeforeWork beforeWork, const WorkAhead& work, std::ostream& err) {
  std::string why;
  if (!beforeWork || beforeWork(work, &why)) return true;
  err << why << std::endl;
  return false;
}

// Reports a refused command in the form the user asked for: with json as a Result holding one
// failure, so that a reader of standard output finds the same shape as after a run, otherwise as
// one line on err. It returns the exit status, so callers can return it directly.
int BadInput(Verb verb, const std::string& message, bool json, std::ostream& out,
             std::ostream& err) {
  if (json) {
    Result r;
    r.verb = verb;
    r.exit = kExitBadInput;
    r.told.push_back({.failure = true, .text = OneLine(message), .reason = ""});
    out << ToJson(r).dump() << std::endl;
  } else {
    err << OneLine(message) << std::endl;
  }
  return kExitBadInput;
}

}  // namespace

// Parses the line into a JobInput, sets the language, then takes one of two ways. A batch is
// planned, checked and handed to RunBatch; a single command is checked into a Job and run between
// BeginCommand and EndCommand. On both ways the checks come before the beforeWork hook, and the
// hook before anything is sent, so bad input ends with kExitBadInput without the hook being
// called.
int CliMain(int argc, const char* const* argv, std::istream& in, std::ostream& out,
            std::ostream& err, BeforeWork beforeWork) {
  std::string why;

  CLI::App app{
      "Set up and exercise receipt printers and their Bluetooth modules without a "
      "window.\nExit codes: 0 done, 1 the printer, port or network failed, 2 bad input "
      "(nothing sent), 3 the network right is missing, 130/143 interrupted.",
      "tillora-cli"};
  // Exactly one command per line. The commands below rely on this when they share fields of input.
  app.require_subcommand(1, 1);
  // Lets the general options follow the command, as in "cut --port usb". Subcommands inherit this
  // setting when they are created, so it has to be set before the first add_subcommand.
  app.fallthrough(true);

  std::optional<std::string> port, model, lang;
  bool json = false;
  app.add_option("--port", port,
                 "enet:ADDRESS, com:NAME[:BAUD] (COM1.., or a /dev path; 9600 by default), "
                 "lpt:NAME, usb");
  app.add_option("--model", model, "printer model: its name or an unambiguous start of it");
  app.add_option("--lang", lang, "zh or en (default: from the locale)")
      ->check(CLI::IsMember({"zh", "en"}));
  app.add_flag("--json", json, "one JSON object per command on standard output");

  JobInput input;
  std::string batchFile;
  // The callback runs inside app.parse, and only for the command that was used. It takes verb by
  // value, since the parameter is gone by then, and input by reference, since input outlives the
  // parse.
  const auto verbOf = [&](CLI::App* sub, Verb verb) {
    sub->callback([&input, verb] { input.verb = verb; });
    return sub;
  };
  // Making a command's parser costs more than a cut itself: only the commands whose names are on
  // the line are made, unless help is asked for or no name is there (then every command is made,
  // for the list of commands and the parser's own error). A command absent from the line cannot
  // take part in the parse, so what is parsed and every text said stay the same.
  const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + std::max(argc, 1));
  // Compares whole words anywhere on the line, so an option's value that equals a command name
  // matches too. That can make one parser too many, but not one too few.
  const auto onLine = [&words](const char* name) {
    return std::find(words.begin(), words.end(), name) != words.end();
  };
  // A command left out of kCommandNames is still found: its own wanted() looks for it on the line,
  // and if no listed name is there, every parser is made.
  const bool everyCommand =
      onLine("-h") || onLine("--help") ||
      std::none_of(std::begin(kCommandNames), std::end(kCommandNames), onLine);
  const auto wanted = [&](const char* name) { return everyCommand || onLine(name); };

  if (wanted("print")) {
    auto* print =
        verbOf(app.add_subcommand("print", "print a text (- reads standard input)"), Verb::Print);
    print->add_option("text", input.text, "the text, or - for standard input")->required();
    print->add_flag("--hex", input.hex, "the text is hexadecimal bytes (\"1B 40 0A\")");
    print->add_option("--repeat", input.repeat, "how often (1-65565)");
  }
  if (wanted("cut")) verbOf(app.add_subcommand("cut", "cut the paper"), Verb::Cut);
  if (wanted("drawer")) verbOf(app.add_subcommand("drawer", "open the cash drawer"), Verb::Drawer);
  if (wanted("barcode")) {
    auto* barcode =
        verbOf(app.add_subcommand("barcode", "print a barcode with its text line"), Verb::Barcode);
    barcode
        ->add_option("symbology", input.symbology,
                     "UPC_A, EAN13, EAN8, CODE39, ITF, CODABAR, CODE128")
        ->required();
    barcode
        ->add_option("data", input.data,
                     "one token per byte, as in the window's content box (\"4 7 1 0 1 2 3\")")
        ->required();
    barcode->add_flag("--hex", input.hex, "the tokens are hexadecimal");
    // Bound to an optional, so a height of 0 differs from none given; Check tests the range.
    barcode->add_option("--height", input.height, "bar height in dots (0-255), sent first");
  }
  if (wanted("test-page"))
    verbOf(app.add_subcommand("test-page", "print the Traditional Chinese test page"),
           Verb::TestPage);
  if (wanted("drawer-mode")) {
    auto* mode =
        verbOf(app.add_subcommand("drawer-mode", "set the drawer/buzzer mode"), Verb::DrawerMode);
    mode->add_option("mode", input.mode, "0 default, 1 ring-paperless, 2 ring-print-paperless")
        ->required();
  }
  if (wanted("status")) {
    auto* status = verbOf(app.add_subcommand("status", "read the six status flags"), Verb::Status);
    status->add_option("--printer", input.printer, "the printer's address (else that of --port)");
    status->add_flag("--watch", input.watch, "print every change until interrupted");
  }
  if (wanted("connect-test")) {
    auto* connect = verbOf(app.add_subcommand("connect-test", "test the connection to the printer"),
                           Verb::ConnectTest);
    connect->add_option("--printer", input.printer, "the printer's address (else that of --port)");
  }
  if (wanted("set-ip")) {
    auto* setIp =
        verbOf(app.add_subcommand("set-ip", "give the printer a new IP address"), Verb::SetIp);
    setIp->add_option("new-address", input.newAddress, "the new address")->required();
    setIp->add_option("--printer", input.printer,
                      "the printer's address now (none: seek it at its factory default address)");
  }
  if (wanted("set-id")) {
    auto* setId =
        verbOf(app.add_subcommand("set-id", "give the printer a new Ethernet ID"), Verb::SetId);
    setId->add_option("id", input.id, "XX:XX:XX:XX, the last four bytes")->required();
    setId->add_option("--printer", input.printer, "the printer's address (else that of --port)");
  }
  if (wanted("host"))
    verbOf(app.add_subcommand("host", "the computer's adapter and address"), Verb::Host);
  if (wanted("ports"))
    verbOf(app.add_subcommand("ports", "the serial, parallel and USB printer ports here"),
           Verb::Ports);
  if (wanted("bt-name")) {
    auto* btName =
        verbOf(app.add_subcommand("bt-name", "set the Bluetooth module's name"), Verb::BtName);
    // Shares input.text with print and bt-password. Only for print does "-" mean standard input,
    // so here it is taken as it stands.
    btName->add_option("name", input.text)->required();
  }
  if (wanted("bt-password")) {
    auto* btPassword =
        verbOf(app.add_subcommand("bt-password", "set the Bluetooth module's pairing password"),
               Verb::BtPassword);
    btPassword->add_option("pin", input.text)->required();
  }
  if (wanted("bt-ask"))
    verbOf(app.add_subcommand("bt-ask", "ask the Bluetooth module for its pairing password"),
           Verb::BtAsk);
  // A batch has no Verb of its own, so this flag and not input.verb tells it apart after the
  // parse.
  bool batch = false;
  if (wanted("batch")) {
    auto* batchCmd =
        app.add_subcommand("batch", "run the rows of a CSV file (- reads standard input)");
    batchCmd->add_option("file", batchFile, "the CSV file (columns: see the manual page)")
        ->required();
    batchCmd->callback([&batch] { batch = true; });
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A request for help also arrives as a ParseError, with code 0. The parser's other codes are
    // all turned into kExitBadInput, to keep to the exit codes the help text promises.
    const int rc = app.exit(e, out, err);
    return rc == 0 ? kExitDone : kExitBadInput;
  }

  // Has to come before PlanBatch and Check, which already put their messages into words through
  // Text.
  SetCurrentLanguage(lang ? (*lang == "zh" ? Language::SimplifiedChinese : Language::English)
                          : LanguageOfLocale());
  input.port = port;
  input.model = model;

  if (batch) {
    std::string text;
    if (!ReadAll(batchFile, in, text, why)) {
      err << Text(cli::msg::kFileUnreadable, {batchFile, why}) << std::endl;
      return kExitBadInput;
    }
    // The rows take their port and model from the file alone; --port and --model do not reach
    // them.
    BatchPlan plan = PlanBatch(text);
    CheckBatch(plan);
    // Every problem is told before anything is sent to any printer.
    const bool fileUnusable = !plan.problems.empty();
    // fileUnusable is taken before this loop, because the loop adds the rows' problems to the same
    // list. With three rows, one of them bad, usable is 2: the problem is told, the two good rows
    // run, and the bad one counts as failed, so the exit status is 1.
    std::size_t usable = 0;
    for (const BatchRow& row : plan.rows) {
      if (row.problem.empty())
        ++usable;
      else
        plan.problems.push_back(row.problem);
    }
    for (const std::string& p : plan.problems) err << OneLine(p) << std::endl;
    if (fileUnusable || usable == 0) {
      err << Text(cli::msg::kBatchNothingSent) << std::endl;
      return kExitBadInput;
    }
    // The hook is called once for the whole list. Rows can mix commands, so mayHoldAddresses is
    // set without looking at them, and the verb is a fixed value that comes from no row.
    if (!Prepare(beforeWork, {.mayHoldAddresses = true, .verb = Verb::Cut, .json = json}, err))
      return kExitFailed;
    return RunBatch(plan, json, out, err);
  }

  // Done before Check, so that the text read is what gets tested for UTF-8 and hex digits. A line
  // end at the end of the input stays part of the text.
  if (input.verb == Verb::Print && input.text == "-") {
    if (!ReadAll("-", in, input.text, why))
      return BadInput(input.verb, Text(cli::msg::kFileUnreadable, {"-", why}), json, out, err);
  }
  Job job;
  if (const std::optional<Problem> p = Check(input, job))
    return BadInput(input.verb, p->message, json, out, err);

  if (!Prepare(
          beforeWork,
          {.mayHoldAddresses = MayHoldTemporaryAddress(job.verb), .verb = job.verb, .json = json},
          err))
    return kExitFailed;
  // With json the texts are not printed as they come, since standard output is to hold only the
  // object written at the end.
  const RunOptions options{.printAsTold = !json, .out = &out, .err = &err};
  {
    OutputGuard guard;
    BeginCommand({.verb = job.verb,
                  .json = json,
                  .out = &out,
                  .err = &err,
                  .batchLine = 0,
                  .batchPort = "",
                  .batchStepsDone = nlohmann::json::array()});
  }
  // Watch is given the json flag and does its own reporting, so this way ends here without the
  // result line below.
  if (job.verb == Verb::Status && job.watch) {
    const int exit = Watch(job, options, json).exit;
    OutputGuard guard;
    EndCommand();
    return exit;
  }
  // Unlike the start of the command, the run is not under a guard; the next one is taken when the
  // result is there and held until the function returns.
  const Result result = Run(job, options);
  // Once the result is being written, a signal has nothing more to say about the command.
  OutputGuard guard;
  EndCommand();
  if (json) out << ToJson(result).dump() << std::endl;
  return result.exit;
}

}  // namespace tillora::cli
