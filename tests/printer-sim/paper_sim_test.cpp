// The printer's paper seen from outside: pictures per job in the paper directory, the log lines of
// what it did, its listening address, and the limits that keep a stream of bytes off the disk.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "tests/support/netns.h"
#include "tests/support/sim_client.h"
#include "tests/support/sim_process.h"
#include "tillora/protocol/TestPage.h"
#include "tools/printer-sim/options.h"
#include "tools/printer-sim/sim.h"

using namespace tillora;

namespace testsim {
namespace {

using testbytes::FromHex;

namespace fs = std::filesystem;

auto Kind(const std::string& k) {
  return [k](const SimEvent& l) { return l.kind == k; };
}

std::vector<SimEvent> LinesOf(const SimProcess& sim, const std::string& kind) {
  std::vector<SimEvent> out;
  for (const auto& l : sim.Events()) {
    if (l.kind == kind) out.push_back(l);
  }
  return out;
}

// Sends one job on its own connection and waits until the printer has closed it.
void PrintJob(const SimProcess& sim, const Bytes& job, std::size_t closes_before) {
  auto fd = ConnectTcp("127.0.0.1", 9100);
  ASSERT_TRUE(fd.valid());
  SendAll(fd.get(), job);
  fd.reset();
  ASSERT_TRUE(sim.WaitForCount(Kind("close"), closes_before + 1));
}

TEST(PaperFiles, TestPageIsOnePictureOfTheModelsWidth) {
  NETNS_OR_SKIP();
  SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off", "--model", "RAD76 Ozuzir", "--cjk",
                  "big5", "--paper", "{dir}/paper"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  PrintJob(sim, BuildTestPage(2016, 1, 5, 8, 7, 6), 0);
  // Pictures are drawn off the connections' thread; a clean end draws every queued one first.
  ASSERT_EQ(sim.Stop(), 0);
  // After the cut the page sends ESC @ and two line feeds: blank paper, no second picture.
  auto papers = LinesOf(sim, "paper");
  ASSERT_EQ(papers.size(), 1u);
  EXPECT_EQ(papers[0].Get("end"), "cut");
  EXPECT_EQ(LinesOf(sim, "cut").size(), 1u);
  EXPECT_TRUE(LinesOf(sim, "unknown").empty());
  QImage png(QString::fromStdString(sim.dir() + "/paper/" + papers[0].Get("file")));
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.width(), 576);
  EXPECT_GT(png.height(), 1000);
  EXPECT_EQ(std::distance(fs::directory_iterator(sim.dir() + "/paper"), fs::directory_iterator()),
            1);
}

TEST(PaperFiles, JobsEndAtCutsAndWhatIsNotPrintedIsLogged) {
  NETNS_OR_SKIP();
  SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off", "--paper", "{dir}/paper"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  // Tillora's cut and drawer kick, an unknown command, the drawer mode, then text up to the end.
  PrintJob(sim,
           FromHex("1B40410A1B401D564200"
                   "1B401B700032C8"
                   "1B7A"
                   "1B1F5502"
                   "420A"),
           0);
  ASSERT_EQ(sim.Stop(), 0);
  auto papers = LinesOf(sim, "paper");
  ASSERT_EQ(papers.size(), 2u);
  EXPECT_EQ(papers[0].Get("job"), "1");
  EXPECT_EQ(papers[0].Get("end"), "cut");
  EXPECT_EQ(papers[1].Get("job"), "2");
  EXPECT_EQ(papers[1].Get("end"), "close");
  for (const auto& p : papers) {
    QImage png(QString::fromStdString(sim.dir() + "/paper/" + p.Get("file")));
    ASSERT_FALSE(png.isNull()) << p.raw;
    EXPECT_EQ(png.width(), 384) << "the default model has the 58 mm head";
  }
  auto pulses = LinesOf(sim, "pulse");
  ASSERT_EQ(pulses.size(), 1u);
  EXPECT_EQ(pulses[0].Get("on-ms"), "100");
  EXPECT_EQ(pulses[0].Get("off-ms"), "400");
  auto unknown = LinesOf(sim, "unknown");
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0].Get("hex"), "1B7A");
  auto commands = LinesOf(sim, "command");
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].Get("name"), "drawer-mode");
  EXPECT_EQ(commands[0].Get("value"), "2");
}

TEST(PaperFiles, DirectoryKeepsToItsLimitOldestOut) {
  NETNS_OR_SKIP();
  SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off", "--paper", "{dir}/paper",
                  "--paper-max", "20000"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  // A file of someone else's in the directory is neither counted nor removed.
  const std::string other = sim.dir() + "/paper/notes.txt";
  {
    std::FILE* f = std::fopen(other.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(std::string(30000, 'x').c_str(), f);
    std::fclose(f);
  }
  // Jobs with a barcode each: a few kilobytes of picture apiece.
  const Bytes job = FromHex("1D48021D6B49097B42313233343536370A1D564200");
  for (int i = 0; i < 12; ++i) PrintJob(sim, job, static_cast<std::size_t>(i));
  ASSERT_EQ(sim.Stop(), 0);
  auto papers = LinesOf(sim, "paper");
  ASSERT_EQ(papers.size(), 12u);
  std::uintmax_t total = 0;
  std::size_t count = 0;
  for (const auto& e : fs::directory_iterator(sim.dir() + "/paper")) {
    if (e.path().extension() != ".png") continue;
    total += e.file_size();
    ++count;
  }
  EXPECT_LE(total, 20000u);
  EXPECT_LT(count, 12u);
  EXPECT_TRUE(fs::exists(sim.dir() + "/paper/" + papers.back().Get("file")));
  EXPECT_FALSE(fs::exists(sim.dir() + "/paper/" + papers.front().Get("file")));
  EXPECT_TRUE(fs::exists(other));
}

TEST(PaperOptions, LoopbackUnlessOpenedToTheNetwork) {
  NETNS_OR_SKIP();
  {
    SimProcess sim({"--port-config", "off"});
    ASSERT_TRUE(sim.ready()) << sim.failure();
    auto listen = LinesOf(sim, "listen");
    ASSERT_EQ(listen.size(), 1u);
    EXPECT_EQ(listen[0].Get("addr"), "127.0.0.1");
  }
  {
    SimProcess sim({"--port-config", "off", "--public"});
    ASSERT_TRUE(sim.ready()) << sim.failure();
    auto listen = LinesOf(sim, "listen");
    ASSERT_EQ(listen.size(), 1u);
    EXPECT_EQ(listen[0].Get("addr"), "0.0.0.0");
  }
}

TEST(PaperOptions, BadPaperOptionsAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  for (const Case& c : std::vector<Case>{
           {{"--cjk", "sjis", "--refuse"}, "bad --cjk"},
           {{"--public", "--bind", "127.0.0.1"}, "exclude"},
           {{"--paper", "", "--refuse"}, "bad --paper"},
           {{"--log-max", "100", "--refuse"}, "bad --log-max"},
           {{"--record-only", "--paper", "x", "--refuse"}, "--record-only and --paper"}}) {
    RunResult r = RunSim(c.args);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST(PaperOptions, LogRotatesAtItsLimit) {
  NETNS_OR_SKIP();
  SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off", "--log-max", "8192"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  auto fd = ConnectTcp("127.0.0.1", 9100);
  ASSERT_TRUE(fd.valid());
  // Each read is logged as hex: 100 kB of bytes make far more log than 8 kB.
  const Bytes chunk(1000, 'A');
  for (int i = 0; i < 100; ++i) SendAll(fd.get(), chunk);
  fd.reset();
  const std::string log = sim.dir() + "/log";
  // The close line is the last one; after rotation it is in the fresh file.
  ASSERT_TRUE(sim.WaitForCount(Kind("close"), 1));
  ASSERT_TRUE(fs::exists(log + ".1"));
  // A line is never split: a file ends at most one line (the largest read, as hex) beyond it.
  const std::uintmax_t longest_line = 2 * printersim::Sim::kReadSize + 200;
  EXPECT_LE(fs::file_size(log), 8192u + longest_line);
  EXPECT_LE(fs::file_size(log + ".1"), 8192u + longest_line);
  EXPECT_GT(fs::file_size(log + ".1"), 0u);
}

TEST(Guard, ThePrintersOwnDefaultAndCheck) {
  // Pinned here as a literal: the printer does not take it from the tool that configures it.
  EXPECT_EQ(printersim::kDefaultGuard, "TQ-NETCFG-GUARD1");
  EXPECT_EQ(printersim::CheckGuard("TQ-NETCFG-GUARD1"), "");
  EXPECT_EQ(printersim::CheckGuard("Site-7 guard:ok!"), "");
  EXPECT_NE(printersim::CheckGuard("short"), "");
  EXPECT_NE(printersim::CheckGuard("TQ-NETCFG-GUARD12"), "");
  EXPECT_NE(printersim::CheckGuard(std::string("TQ-NETCFG-GUARD\x01", 16)), "");
  EXPECT_NE(printersim::CheckGuard("TQ-NETCFG-GUARD\xC3"), "");
}

}  // namespace
}  // namespace testsim
