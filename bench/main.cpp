// make bench: one table of ratios, each measured side by side in this run. The start-up figures
// need an X display (make bench gives a private one); the rest run in a private network
// namespace of this process against the virtual printer.
//
//   benchmarks [--quick] [--only PART]
//     --quick  fewer runs, for trying the program out
//     --only   one part: startup, text, handlers, status, printer or cli
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/cli_speed.h"
#include "bench/handlers.h"
#include "bench/report.h"
#include "bench/sim_load.h"
#include "bench/startup.h"
#include "bench/status_ticks.h"
#include "bench/text_speed.h"
#include "tests/support/netns.h"

namespace {

void Progress(const char* what) {
  std::fprintf(stderr, "bench: %s\n", what);
}

void Append(std::vector<bench::Row>& to, const std::vector<bench::Row>& rows) {
  to.insert(to.end(), rows.begin(), rows.end());
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--quick] [--only startup|text|handlers|status|printer|cli]\n",
                   argv[0]);
      return 2;
    }
  }
  const auto wanted = [&](const char* part) { return only.empty() || only == part; };
  std::vector<bench::Row> rows;

  // Children on the display first: no thread of this process exists yet, which entering a
  // namespace below needs.
  if (wanted("startup")) {
    Progress("start-up and idle memory");
    Append(rows, bench::MeasureStartup(
                     {"Qt dialog", BENCH_FLOOR_PATH},
                     {{"Tillora", BENCH_TILLORA_PATH}, {"Quellin", BENCH_QUELLIN_PATH}},
                     quick ? 5 : 15, {{"Tillora", {"Qt main window", BENCH_FLOOR_WINDOW_PATH}}}));
  }
  if (wanted("text")) {
    Progress("text conversion and hex parser");
    Append(rows, bench::MeasureTextSpeed());
  }
  if (!wanted("handlers") && !wanted("status") && !wanted("printer") && !wanted("cli")) {
    bench::PrintTable(rows);
    return 0;
  }

  std::string why;
  if (!testnet::EnterPrivateNetns(&why)) {
    for (const char* f : {"handlers", "status monitor", "virtual printer", "command line"})
      rows.push_back(bench::Missing(f, "no private network namespace: " + why));
    bench::PrintTable(rows);
    return 1;
  }
  // The programs' own windows, offscreen: the handlers run as a click runs them.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);

  if (wanted("handlers")) {
    Progress("handlers (real waits: about a minute)");
    Append(rows, bench::MeasureHandlers(quick));
  }
  if (wanted("status")) {
    Progress("status monitor");
    Append(rows, bench::MeasureStatusTicks(quick ? 50 : 200));
  }
  if (wanted("printer")) {
    Progress("virtual printer");
    Append(rows, bench::MeasureSimLoad(quick ? 1000 : 10000));
  }

  if (wanted("cli")) {
    Progress("command line");
    Append(rows, bench::MeasureCli(BENCH_CLI_PATH, BENCH_CUT_FLOOR_PATH, quick));
  }

  bench::PrintTable(rows);
  for (const bench::Row& r : rows)
    if (r.ratio <= 0) return 1;
  return 0;
}
