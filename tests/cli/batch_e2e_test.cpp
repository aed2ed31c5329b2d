// A shop from a list, end to end: eight virtual printers in a namespace of their own behind one
// cable, two rows at addresses where nothing answers and one row whose ID cannot be used. The
// whole file is checked before anything is sent; the good rows reach their printers in order,
// the others are reported, the summary says so, and the computer's network is as it was.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/e2e/printer_network.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tests/support/sim_process.h"

namespace {

using e2etest::ComputerState;

constexpr int kPrinters = 8;

std::string PrinterAddress(int i) {
  return "10.1.2." + std::to_string(41 + i);
}

class BatchE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    NETNS_OR_SKIP();
    ASSERT_EQ(e2etest::MakePrinterNetwork("clibatch", ns_, cable_), "");
    for (int i = 0; i < kPrinters; ++i) {
      ASSERT_TRUE(cable_->AddPeerAddress(PrinterAddress(i) + "/24")) << cable_->error();
      sims_.push_back(std::make_unique<testsim::SimProcess>(
          std::vector<std::string>{"--bind", PrinterAddress(i)},
          std::vector<std::string>{"ip", "netns", "exec", ns_->name()}));
      ASSERT_TRUE(sims_.back()->ready()) << sims_.back()->failure();
    }
    before_ = ComputerState();
  }
  void TearDown() override {
    sims_.clear();
    cable_.reset();
    ns_.reset();
  }
  std::string Took(int i) const { return testbytes::ToHex(sims_[i]->ReceivedOnPort("9100")); }

  std::unique_ptr<testnet::NamedNetns> ns_;
  std::unique_ptr<testnet::VethPair> cable_;
  std::vector<std::unique_ptr<testsim::SimProcess>> sims_;
  std::string before_;
};

// Rows 2-9 are the printers; row 5 (line 6) has an ID of three bytes; lines 10 and 11 point at
// addresses where nothing listens.
std::string ShopList() {
  std::string csv = "port,model,print,cut,drawer,new-id\n";
  for (int i = 0; i < kPrinters; ++i) {
    csv += "enet:" + PrinterAddress(i) + "," + (i % 2 ? "RIR80" : "vuv58") + ",\"Shop, till " +
           std::to_string(i + 1) + "\"," + (i % 2 ? "yes" : "") + ",x," +
           (i == 4 ? "12:34:56" : "") + "\n";
  }
  csv += "enet:10.1.2.60,,unheard,,,\n";
  csv += "enet:10.1.2.61,,,,yes,\n";
  return csv;
}

TEST_F(BatchE2e, GoodRowsRunBadOnesAreReportedAndTheSummaryAddsUp) {
  const clitest::CliRun run = clitest::RunCli({"--lang", "en", "batch", "-"}, ShopList());
  EXPECT_EQ(run.status, 1) << run.err;
  // The row that cannot be used is told first, before any progress line.
  EXPECT_EQ(run.err.find("Line 6: Please enter a complete ID!"), 0u) << run.err;
  for (int i = 0; i < kPrinters; ++i) {
    SCOPED_TRACE(PrinterAddress(i));
    if (i == 4) {
      EXPECT_TRUE(sims_[i]->Connections().empty());
      continue;
    }
    // The text (with its comma, in GBK), then the cut where the model has one, then the drawer.
    std::string want =
        "1B40" +
        testbytes::ToHex(testbytes::Bytes{'S', 'h', 'o', 'p', ',', ' ', 't', 'i', 'l', 'l', ' ',
                                          static_cast<std::uint8_t>('1' + i)}) +
        "0A";
    if (i % 2) want += "1B401D564200";
    want += "1B401B700032C8";
    ASSERT_TRUE(sims_[i]->WaitForCount([](const testsim::SimEvent& e) { return e.kind == "close"; },
                                       i % 2 ? 3 : 2));
    EXPECT_EQ(Took(i), want);
  }
  const std::string& out = run.out;
  EXPECT_NE(out.find("10 rows, 7 done, 3 failed."), std::string::npos) << out;
  EXPECT_NE(out.find("enet:10.1.2.60  failed  Connect failed!"), std::string::npos) << out;
  EXPECT_NE(out.find("enet:10.1.2.45  failed  Line 6: Please enter a complete ID!"),
            std::string::npos)
      << out;
  EXPECT_EQ(ComputerState(), before_);
}

TEST_F(BatchE2e, JsonGivesOneObjectPerRowInOrder) {
  std::string csv = "port,drawer\n";
  for (int i = 0; i < kPrinters; ++i) csv += "enet:" + PrinterAddress(i) + ",yes\n";
  csv += "enet:10.1.2.60,yes\n";
  const clitest::CliRun run = clitest::RunCli({"--lang", "en", "--json", "batch", "-"}, csv);
  EXPECT_EQ(run.status, 1) << run.err;
  std::vector<nlohmann::json> lines;
  std::size_t at = 0;
  while (at < run.out.size()) {
    const std::size_t end = run.out.find('\n', at);
    lines.push_back(nlohmann::json::parse(run.out.substr(at, end - at)));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kPrinters + 1)) << run.out;
  for (int i = 0; i < kPrinters; ++i) {
    EXPECT_EQ(lines[i]["line"], i + 2);
    EXPECT_EQ(lines[i]["ok"], true);
    EXPECT_EQ(lines[i]["steps"][0]["command"], "drawer");
    EXPECT_EQ(Took(i), "1B401B700032C8");
  }
  EXPECT_EQ(lines[kPrinters]["ok"], false);
  EXPECT_EQ(lines[kPrinters]["steps"][0]["exit"], 1);
  // A progress line per row on standard error.
  EXPECT_NE(run.err.find("[9/9] enet:10.1.2.60 failed"), std::string::npos) << run.err;
  EXPECT_EQ(ComputerState(), before_);
}

}  // namespace
