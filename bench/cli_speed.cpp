#include "bench/cli_speed.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "tests/support/sim_process.h"

extern char** environ;

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Wall time from spawn to exit, standard input from a file, output discarded; -1 on failure.
double RunMs(std::vector<std::string> argv, const std::string& inputPath = "/dev/null") {
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// The program as an installer leaves it: its bytes written into a new file. A program fresh from
// the linker starts measurably slower (0.3-0.4 ms here for the command line) although its bytes
// are the same; nobody runs that file but the build.
bool CopyAsInstalled(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!in || !out) return false;
  out << in.rdbuf();
  out.close();
  return out.good() && chmod(to.c_str(), 0755) == 0;
}

}  // namespace

std::vector<Row> MeasureCli(const char* cliPath, const char* floorPath, bool quick) {
  std::vector<Row> rows;
  testsim::SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off"});
  if (!sim.ready()) {
    rows.push_back(Missing("tillora-cli cut", "virtual printer: " + sim.failure()));
    return rows;
  }
  // Both programs copied the same way, so that neither is run as the linker wrote it.
  const std::string cliCopy = sim.dir() + "/tillora-cli";
  const std::string floorCopy = sim.dir() + "/cut-floor";
  if (!CopyAsInstalled(cliPath, cliCopy) || !CopyAsInstalled(floorPath, floorCopy)) {
    rows.push_back(Missing("tillora-cli cut", "cannot copy the programs to " + sim.dir()));
    return rows;
  }
  // A run takes a millisecond or two, which a moment of the machine's own work can double: the
  // median of many runs, after a few that are not counted (the copies' first reads, the
  // printer's first connections), is the figure that comes out the same each time.
  const int runs = quick ? 20 : 300;
  const int warmUp = 5;
  std::vector<double> cli, floor;
  for (int i = -warmUp; i < runs; ++i) {
    // Interleaved, so that a slow moment of the machine hits both.
    const double c = RunMs({cliCopy, "--port", "enet:127.0.0.1", "--model", "RIR80", "cut"});
    const double f = RunMs({floorCopy, "127.0.0.1"});
    if (c < 0 || f < 0) {
      rows.push_back(Missing("tillora-cli cut", "a run failed"));
      return rows;
    }
    if (i < 0) continue;
    cli.push_back(c);
    floor.push_back(f);
  }
  rows.push_back(Ratio("tillora-cli cut, whole process (median of " + std::to_string(runs) + ")",
                       Ms(Median(cli)), "minimal program, same bytes: " + Ms(Median(floor)),
                       Median(cli) / Median(floor), 1.5));

  // A batch of drawer rows: each kick is followed by its 300 ms wait while the drawer is driven.
  const int batchRows = quick ? 5 : 10;
  const std::string list = sim.dir() + "/shop.csv";
  std::string csv = "port,drawer\n";
  for (int i = 0; i < batchRows; ++i) csv += "enet:127.0.0.1,yes\n";
  testfs::WriteFile(list, csv);
  const double mandated = 300.0 * batchRows;
  const double batch = RunMs({cliPath, "batch", list});
  if (batch < 0) {
    rows.push_back(Missing("tillora-cli batch", "the batch failed"));
    return rows;
  }
  rows.push_back(Ratio("tillora-cli batch of " + std::to_string(batchRows) + " drawer rows",
                       Ms(batch), "sum of the rows' mandated waits: " + Ms(mandated),
                       batch / mandated, 1.01));
  return rows;
}

}  // namespace bench
