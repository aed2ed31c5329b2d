// A shop from a list with IP and ID resets, end to end: eight virtual printers in a namespace of
// their own behind one cable, each re-addressing itself when told, one of them outside the
// computer's subnet; rows that reset IP addresses (inside and outside the subnet) and an ID
// beside ordinary printing rows, two rows whose printer is not there and one row whose new address
// cannot be used. The file is checked first; the good rows reach their printers (at their new
// addresses after a reset), the others are reported, the summary adds up, and the computer's
// addresses, routes and hand-set neighbour rows are as they were.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/e2e/printer_network.h"
#include "tests/support/bytes.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tests/support/sim_process.h"

namespace {

using testnet::IpOut;

std::string ComputerState() {
  return e2etest::ComputerState() + "--\n" + IpOut({"-4", "neigh", "show", "nud", "permanent"});
}

struct Printer {
  const char* model;
  const char* cidr;  // where it answers first
};

// P0-P7.
const Printer kPrinters[] = {
    {"RIR80 Evudeva", "10.1.2.41/24"}, {"RIR80 Evudeva", "192.168.5.7/24"},
    {"VUV58 Adireru", "10.1.2.43/24"}, {"RIR80 Evudeva", "10.1.2.44/24"},
    {"RIR80 Evudeva", "10.1.2.45/24"}, {"VUV58 Adireru", "10.1.2.46/24"},
    {"VUV58 Adireru", "10.1.2.47/24"}, {"RIR80 Evudeva", "10.1.2.48/24"},
};
constexpr int kCount = 8;

class BatchNetConfigE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    NETNS_OR_SKIP();
    unsetenv("TILLORA_CONFIG_GUARD");
    ASSERT_EQ(e2etest::MakePrinterNetwork("clibatchnet", ns_, cable_), "");
    // A row the computer's owner set by hand: no reset may take it away.
    std::string out;
    ASSERT_TRUE(testnet::Ip({"neigh", "add", "10.1.2.99", "lladdr", "02:00:00:00:00:99", "dev",
                             "vh0", "nud", "permanent"},
                            &out))
        << out;
    for (const Printer& p : kPrinters) {
      ASSERT_TRUE(cable_->AddPeerAddress(p.cidr)) << cable_->error();
      const std::string address = std::string(p.cidr).substr(0, std::string(p.cidr).find('/'));
      sims_.push_back(std::make_unique<testsim::SimProcess>(
          std::vector<std::string>{"--model", p.model, "--bind", address, "--netns-apply", "vp0",
                                   "--reboot-ms", "200"},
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
  // What the printer received on its printing port over connections made to local.
  std::string TookAt(int i, const std::string& local) const {
    std::string hex;
    for (const testsim::SimEvent& l : sims_[i]->Events())
      if (l.kind == "accept" && l.Get("port") == "9100" && l.Get("local") == local)
        hex += testbytes::ToHex(sims_[i]->Received("9100", std::stoi(l.Get("conn"))));
    return hex;
  }
  std::vector<std::string> Configs(int i) const { return e2etest::ConfigRequests(*sims_[i]); }
  std::string PrinterAddresses() const { return e2etest::PrinterAddresses(*ns_); }

  std::unique_ptr<testnet::NamedNetns> ns_;
  std::unique_ptr<testnet::VethPair> cable_;
  std::vector<std::unique_ptr<testsim::SimProcess>> sims_;
  std::string before_;
};

// Lines 2-11. Line 7 asks for a broadcast address; lines 8 and 10 name printers that are not
// there, line 10 outside the subnet (the temporary address comes and goes for nothing).
const char kShop[] =
    "port,model,printer,new-ip,new-id,print,cut,drawer,test-page,drawer-mode\n"
    ",RIR80,10.1.2.41,10.1.2.51,,Till 1,yes,,,\n"       // P0: inside the subnet
    ",RIR80,192.168.5.7,10.1.2.52,,,,yes,,\n"           // P1: outside it
    "enet:10.1.2.43,vuv58,,,,Till 3,,,,\n"              // P2
    "enet:10.1.2.44,RIR80,,,,,yes,yes,,\n"              // P3
    ",RIR80,10.1.2.45,10.1.2.255,,Till 5,,,,\n"         // P4: a broadcast address
    "enet:10.1.2.46,vuv58,,,,,,,,1\n"                   // P5
    "enet:10.1.2.60,,,,,nobody,,,,\n"                   // no printer
    "enet:10.1.2.47,vuv58,,,,,,,yes,\n"                 // P6
    ",RIR80,192.168.9.9,10.1.2.62,,,,,,\n"              // no printer, outside the subnet
    "enet:10.1.2.48,RIR80,,,0a:00:ff:07,Till 8,,,,\n";  // P7: the ID, then a text

TEST_F(BatchNetConfigE2e, ResetsAndCommandsRowByRowTheComputerAsItWas) {
  const auto start = std::chrono::steady_clock::now();
  const clitest::CliRun run = clitest::RunCli({"--lang", "en", "batch", "-"}, kShop);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  std::printf("batch of 10 rows with 2 IP resets and 1 ID reset: %lld ms\n",
              static_cast<long long>(ms));
  EXPECT_EQ(run.status, 1) << run.err;
  // The row that cannot be used is told before any progress line, and its printer hears nothing.
  EXPECT_EQ(run.err.find("Line 6: "), 0u) << run.err;
  EXPECT_TRUE(sims_[4]->Connections().empty());
  EXPECT_EQ(Configs(4), std::vector<std::string>{});

  // The IP resets: each printer took its new address and the row's later steps reached it there.
  EXPECT_EQ(Configs(0), (std::vector<std::string>{"preamble ", "set-address 10.1.2.51"}));
  EXPECT_EQ(Configs(1), (std::vector<std::string>{"preamble ", "set-address 10.1.2.52"}));
  const std::string addresses = PrinterAddresses();
  for (const char* moved : {"10.1.2.51/24", "10.1.2.52/24"})
    EXPECT_NE(addresses.find(moved), std::string::npos) << addresses;
  for (const char* left : {"10.1.2.41/", "192.168.5.7/"})
    EXPECT_EQ(addresses.find(left), std::string::npos) << addresses;
  // At the new address: the reset's own confirmation line ("重设IP成功.........!" in GBK),
  // then the row's steps.
  const std::string confirmed = "D6D8C9E84950B3C9B9A62E2E2E2E2E2E2E2E2E21";
  EXPECT_EQ(
      TookAt(0, "10.1.2.51"),
      confirmed + "1B40" + testbytes::ToHex(testbytes::Ascii("Till 1")) + "0A" + "1B401D564200");
  EXPECT_EQ(TookAt(1, "10.1.2.52"), confirmed + "1B401B700032C8");
  // The ordinary rows.
  EXPECT_EQ(Took(2), "1B40" + testbytes::ToHex(testbytes::Ascii("Till 3")) + "0A");
  EXPECT_EQ(Took(3), "1B401D5642001B401B700032C8");
  EXPECT_FALSE(Took(5).empty());
  EXPECT_FALSE(Took(6).empty());
  // The ID reset, seen in the computer's own neighbour table, then the text.
  EXPECT_EQ(Configs(7), (std::vector<std::string>{"preamble ", "set-id 0A:00:FF:07"}));
  const std::string row = IpOut({"-4", "neigh", "show", "10.1.2.48", "dev", "vh0"});
  EXPECT_NE(row.find(":0a:00:ff:07"), std::string::npos) << row;
  const std::string text = "1B40" + testbytes::ToHex(testbytes::Ascii("Till 8")) + "0A";
  const std::string took = Took(7);
  ASSERT_GT(took.size(), text.size());
  EXPECT_EQ(took.substr(took.size() - text.size()), text) << "the text after the ID reset";

  // The summary: each row's line, port, result and message.
  const auto summary = [&](const std::string& line) {
    const std::size_t at = run.out.find("\n" + line + " ");
    return at == std::string::npos ? std::string()
                                   : run.out.substr(at + 1, run.out.find('\n', at + 1) - at - 1);
  };
  const struct {
    const char* line;
    const char* port;
    const char* result;
    const char* message;
  } rows[] = {
      {"2", "enet:10.1.2.41", "done", ""},
      {"3", "enet:192.168.5.7", "done", ""},
      {"4", "enet:10.1.2.43", "done", ""},
      {"5", "enet:10.1.2.44", "done", ""},
      {"6", "enet:10.1.2.45", "failed", "Line 6: 10.1.2.255 cannot be a printer's address"},
      {"7", "enet:10.1.2.46", "done", ""},
      {"8", "enet:10.1.2.60", "failed", "Connect failed!: connect: no answer within 1000 ms"},
      {"9", "enet:10.1.2.47", "done", ""},
      {"10", "enet:192.168.9.9", "failed", "Connect failed!Make sure the printer's IP"},
      {"11", "enet:10.1.2.48", "done", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    const std::string got = summary(r.line);
    std::istringstream fields(got);
    std::string line, port, result;
    fields >> line >> port >> result;
    EXPECT_EQ(port, r.port) << got;
    EXPECT_EQ(result, r.result) << got;
    EXPECT_NE(got.find(r.message), std::string::npos) << got;
  }
  EXPECT_NE(run.out.find("10 rows, 7 done, 3 failed."), std::string::npos) << run.out;
  EXPECT_EQ(ComputerState(), before_);
}

// SIGTERM while a row's IP reset holds a temporary address next to a printer that is not there:
// the address is given back, the rows before keep their objects, the interrupted row gets its
// own with the steps it had done and the interrupted one last, and the shell sees 143.
TEST_F(BatchNetConfigE2e, InterruptedInARowsIpResetTheRowSaysSoLast) {
  const char shop[] =
      "port,model,printer,new-ip,drawer\n"
      "enet:10.1.2.44,RIR80,,,yes\n"
      "enet:10.1.2.48,RIR80,192.168.9.9,10.1.2.62,\n";
  clitest::CliProcess cli({"--lang", "en", "--json", "batch", "-"}, shop);
  ASSERT_TRUE(cli.started());
  const auto held = [] {
    return IpOut({"-4", "-o", "addr", "show", "to", "192.168.9.0/24"}).find("192.168.9.") !=
           std::string::npos;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!held() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(held()) << "the temporary address never came";
  cli.Signal(SIGTERM);
  const clitest::CliRun run = cli.Wait(std::chrono::seconds(10));
  EXPECT_EQ(run.status, 143) << run.err;
  EXPECT_EQ(ComputerState(), before_);
  std::vector<nlohmann::json> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0]["line"], 2);
  EXPECT_EQ(lines[0]["ok"], true);
  EXPECT_EQ(lines[1]["line"], 3);
  EXPECT_EQ(lines[1]["port"], "enet:10.1.2.48");
  EXPECT_EQ(lines[1]["ok"], false);
  EXPECT_EQ(lines[1]["message"], "Interrupted.: SIGTERM");
  EXPECT_EQ(lines[1]["signal"], "SIGTERM");
  ASSERT_EQ(lines[1]["steps"].size(), 1u);
  EXPECT_EQ(lines[1]["steps"][0]["command"], "set-ip");
  EXPECT_EQ(lines[1]["steps"][0]["exit"], 143);
  EXPECT_EQ(Took(3), "1B401B700032C8");
}

}  // namespace
