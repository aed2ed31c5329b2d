/*
 * Turns a CSV list of printers into rows of checked jobs and runs them one after the other.
 * PlanBatch reads the text into steps, CheckBatch turns the steps into jobs through Check, and
 * RunBatch carries the jobs out. They belong in that order on the same plan, since RunBatch looks
 * at a row's jobs and not at its steps. A mistake in the CSV or its shape goes into plan.problems,
 * a value that cannot be used into the problem of its row. RunBatch does not look at
 * plan.problems, so its caller has to stop on them first.
 */
#include "tillora/cli/Batch.h"

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <map>
#include <optional>
#include <ostream>

#include "tillora/cli/CliMessages.h"
#include "tillora/cli/Csv.h"
#include "tillora/cli/Interrupt.h"
#include "tillora/cli/Run.h"

namespace tillora::cli {

namespace {

const std::vector<std::string_view> kColumns = {"port",   "model",       "printer", "new-ip",
                                                "new-id", "drawer-mode", "print",   "test-page",
                                                "cut",    "drawer"};

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed: tolower is undefined for negative values other than EOF,
  // and bytes of non-ASCII text are negative where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// An empty optional means the cell is neither yes nor no, so PlanBatch can report it instead of
// taking it for a no.
std::optional<bool> YesNo(const std::string& text) {
  const std::string v = Lower(text);
  if (v.empty() || v == "0" || v == "no" || v == "false" || v == "n") return false;
  if (v == "1" || v == "yes" || v == "true" || v == "y" || v == "x") return true;
  return std::nullopt;
}

std::string RowProblem(std::size_t line, const std::string& what) {
  return Text(msg::kBatchRowBad, {std::to_string(line), what});
}

}  // namespace

BatchPlan PlanBatch(std::string_view csv) {
  BatchPlan plan;
  const CsvResult parsed = ParseCsv(csv);
  if (!parsed.problem.empty()) {
    plan.problems.push_back(RowProblem(parsed.problemLine, parsed.problem));
    return plan;
  }
  if (parsed.rows.empty()) {
    plan.problems.push_back(RowProblem(1, Text(msg::kBatchNoAction)));
    return plan;
  }
  // Heading in lower case to its position, which is what lets columns come in any order: "Printer,
  // New-IP" gives printer 0 and new-ip 1.
  std::map<std::string, std::size_t> column;
  const CsvRow& header = parsed.rows.front();
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    const std::string name = Lower(Trimmed(header.fields[i]));
    // A heading may appear once; a second "port" is refused like an unknown name, as it would be
    // unclear which cell counts. The loop goes on, so all bad headings are told together.
    if (std::find(kColumns.begin(), kColumns.end(), name) == kColumns.end() || column.count(name)) {
      plan.problems.push_back(
          RowProblem(header.line, Text(msg::kBatchUnknownColumn, {header.fields[i]})));
      continue;
    }
    column[name] = i;
  }
  if (!plan.problems.empty()) return plan;
  if (parsed.rows.size() == 1)
    plan.problems.push_back(RowProblem(header.line, Text(msg::kBatchNoAction)));

  for (std::size_t r = 1; r < parsed.rows.size(); ++r) {
    const CsvRow& csvRow = parsed.rows[r];
    // Gives no value for a column the header lacks, for a row too short to reach it and for a
    // blank cell, so the code below can take any value as something asked for.
    const auto field = [&](const char* name) -> std::optional<std::string> {
      const auto it = column.find(name);
      if (it == column.end() || it->second >= csvRow.fields.size()) return std::nullopt;
      // The text to print keeps its outer spaces: a cell of one space is printed, while in the
      // other columns it counts as blank.
      std::string v =
          it->first == "print" ? csvRow.fields[it->second] : Trimmed(csvRow.fields[it->second]);
      if (v.empty()) return std::nullopt;
      return v;
    };
    // Cells beyond the header belong to no column, so this refuses the whole file and not just the
    // row. Too few cells are fine.
    if (csvRow.fields.size() > header.fields.size()) {
      plan.problems.push_back(
          RowProblem(csvRow.line, Text(msg::kBatchUnknownColumn, {csvRow.fields.back()})));
      continue;
    }
    BatchRow row;
    row.line = csvRow.line;
    JobInput base;
    base.port = field("port");
    base.model = field("model");
    base.printer = field("printer");
    if (!base.port && base.printer) base.port = "enet:" + *base.printer;
    row.port = base.port.value_or(base.printer ? *base.printer : "enet:");

    JobInput after = base;  // the steps after an IP reset reach the printer at its new address
    if (const auto newIp = field("new-ip")) {
      JobInput step = base;
      step.verb = Verb::SetIp;
      step.newAddress = *newIp;
      row.steps.push_back(step);
      if (!base.port || Lower(*base.port).rfind("enet:", 0) == 0) after.port = "enet:" + *newIp;
      after.printer = *newIp;
    }
    if (const auto newId = field("new-id")) {
      JobInput step = after;
      step.verb = Verb::SetId;
      step.id = *newId;
      row.steps.push_back(step);
    }
    if (const auto mode = field("drawer-mode")) {
      JobInput step = after;
      step.verb = Verb::DrawerMode;
      step.mode = *mode;
      step.printer.reset();
      row.steps.push_back(step);
    }
    if (const auto text = field("print")) {
      JobInput step = after;
      step.verb = Verb::Print;
      step.text = *text;
      step.printer.reset();
      row.steps.push_back(step);
    }
    for (const auto& [name, verb] :
         {std::pair{"test-page", Verb::TestPage}, std::pair{"cut", Verb::Cut},
          std::pair{"drawer", Verb::Drawer}}) {
      const std::optional<std::string> v = field(name);
      if (!v) continue;
      const std::optional<bool> yes = YesNo(*v);
      if (!yes) {
        // The first bad cell names the problem. Steps already collected stay in the row, but
        // CheckBatch passes over it, so it gets no jobs.
        if (row.problem.empty())
          row.problem = RowProblem(csvRow.line, name + std::string(": \"") + *v + "\"");
        continue;
      }
      if (!*yes) continue;
      JobInput step = after;
      step.verb = verb;
      step.printer.reset();
      row.steps.push_back(step);
    }
    if (row.steps.empty() && row.problem.empty())
      row.problem = RowProblem(csvRow.line, Text(msg::kBatchNoAction));
    plan.rows.push_back(std::move(row));
  }
  return plan;
}

// Appends to row.jobs, so it expects a plan without jobs. At the first bad step it drops the jobs
// already made: with a good new-ip and a bad new-id, not even the IP is changed.
void CheckBatch(BatchPlan& plan) {
  for (BatchRow& row : plan.rows) {
    if (!row.problem.empty()) continue;
    for (const JobInput& step : row.steps) {
      Job job;
      if (const std::optional<Problem> p = Check(step, job)) {
        row.problem = RowProblem(row.line, p->message);
        row.jobs.clear();
        break;
      }
      row.jobs.push_back(job);
    }
  }
}

int RunBatch(const BatchPlan& plan, bool json, std::ostream& out, std::ostream& err) {
  struct RowEnd {
    std::size_t line;
    std::string port;
    bool ok;
    std::string message;
  };
  std::vector<RowEnd> ends;
  const RunOptions quiet{.printAsTold = false, .out = nullptr, .err = nullptr};
  for (std::size_t r = 0; r < plan.rows.size(); ++r) {
    const BatchRow& row = plan.rows[r];
    RowEnd end{.line = row.line, .port = row.port, .ok = true, .message = ""};
    nlohmann::json steps = nlohmann::json::array();
    std::optional<std::uint32_t> address;
    // Such a row has no jobs, so the loop below does nothing and the row goes on to be reported as
    // failed.
    if (!row.problem.empty()) {
      end.ok = false;
      end.message = OneLine(row.problem);
    } else {
      OutputGuard guard;
      err << "[" << (r + 1) << "/" << plan.rows.size() << "] " << row.port << " ..." << std::endl;
    }
    for (const Job& job : row.jobs) {
      {
        // The guard ends with this block so that it is not held while Run works.
        OutputGuard guard;
        BeginCommand({.verb = job.verb,
                      .json = json,
                      .out = &out,
                      .err = &err,
                      .batchLine = row.line,
                      .batchPort = row.port,
                      .batchStepsDone = steps});
      }
      const Result result = Run(job, quiet);
      {
        OutputGuard guard;
        EndCommand();
      }
      const nlohmann::json j = ToJson(result);
      steps.push_back(j);
      // Overwritten by each step, so the row ends with the message of the last step run, which is
      // the failed one if there is one.
      end.message = j["reason"].get<std::string>().empty()
                        ? j["message"].get<std::string>()
                        : j["message"].get<std::string>() + ": " + j["reason"].get<std::string>();
      if (result.address) address = result.address;
      if (result.exit != kExitDone) {
        end.ok = false;
        break;
      }
    }
    OutputGuard guard;
    err << "[" << (r + 1) << "/" << plan.rows.size() << "] " << row.port << " "
        << (end.ok ? "done" : "failed") << (end.message.empty() ? "" : ": " + end.message)
        << std::endl;
    if (json) {
      nlohmann::json line{{"line", row.line},
                          {"port", row.port},
                          {"ok", end.ok},
                          {"message", end.message},
                          {"steps", steps}};
      if (address) line["address"] = FormatDotted(*address);
      out << line.dump() << std::endl;
    }
    ends.push_back(std::move(end));
  }
  const std::size_t failed = static_cast<std::size_t>(
      std::count_if(ends.begin(), ends.end(), [](const RowEnd& e) { return !e.ok; }));
  if (!json) {
    std::size_t portWidth = 4;
    for (const RowEnd& e : ends) portWidth = std::max(portWidth, e.port.size());
    out << std::left << std::setw(6) << "line" << std::setw(static_cast<int>(portWidth) + 2)
        << "port" << std::setw(8) << "result"
        << "message"
        << "\n";
    for (const RowEnd& e : ends)
      out << std::left << std::setw(6) << e.line << std::setw(static_cast<int>(portWidth) + 2)
          << e.port << std::setw(8) << (e.ok ? "done" : "failed") << e.message << "\n";
    out << Text(msg::kBatchSummary, {std::to_string(ends.size()),
                                     std::to_string(ends.size() - failed), std::to_string(failed)})
        << std::endl;
  }
  return failed == 0 ? kExitDone : kExitFailed;
}

}  // namespace tillora::cli
