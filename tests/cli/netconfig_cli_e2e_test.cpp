// The IP and ID resets from the command line, end to end: tillora-cli as its own process in the
// test's private namespace (the computer, 10.1.2.30/24 on vh0), the virtual printer in a named
// namespace really re-addressing itself. The printer inside and outside the computer's subnet,
// the factory default search, both model forms, without the right, and ended by each signal in
// the middle: the computer's addresses and routes compared before and after.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/e2e/printer_network.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tests/support/sim_process.h"

namespace {

using namespace std::chrono_literals;
using testnet::IpOut;

std::string ComputerState() {
  return IpOut({"-4", "-o", "addr", "show"}) + "--\n" +
         IpOut({"-4", "route", "show", "table", "all"});
}

bool HasAddress(const std::string& address) {
  return IpOut({"-4", "-o", "addr", "show", "to", address}).find(address) != std::string::npos;
}

class CliNetConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    NETNS_OR_SKIP();
    unsetenv("TILLORA_CONFIG_GUARD");
    ASSERT_EQ(e2etest::MakePrinterNetwork("clinet", ns_, cable_), "");
    before_ = ComputerState();
  }
  void TearDown() override {
    sim_.reset();
    cable_.reset();
    ns_.reset();
  }
  void StartPrinter(const std::string& model, const std::string& cidr) {
    ASSERT_TRUE(cable_->AddPeerAddress(cidr)) << cable_->error();
    sim_ = std::make_unique<testsim::SimProcess>(
        std::vector<std::string>{"--model", model, "--netns-apply", "vp0", "--reboot-ms", "200"},
        std::vector<std::string>{"ip", "netns", "exec", ns_->name()});
    ASSERT_TRUE(sim_->ready()) << sim_->failure();
  }
  std::vector<std::string> Configs() const { return e2etest::ConfigRequests(*sim_); }
  std::string PrinterAddresses() const { return e2etest::PrinterAddresses(*ns_); }
  std::size_t Accepted() const {
    return sim_->Count([](const testsim::SimEvent& l) { return l.kind == "accept"; });
  }

  std::unique_ptr<testnet::NamedNetns> ns_;
  std::unique_ptr<testnet::VethPair> cable_;
  std::unique_ptr<testsim::SimProcess> sim_;
  std::string before_;
};

TEST_F(CliNetConfig, FactoryDefaultSearchLongFormGivesTheNewAddressInJson) {
  StartPrinter("RIR80 Evudeva", "192.168.123.100/24");
  const clitest::CliRun run =
      clitest::RunCli({"--lang", "en", "--json", "--model", "rir80", "set-ip", "10.1.2.77"});
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["command"], "set-ip");
  EXPECT_EQ(j["ok"], true);
  EXPECT_EQ(j["message"], "Reset IP successfully!");
  EXPECT_EQ(j["address"], "10.1.2.77");
  EXPECT_GE(j["elapsed_ms"].get<int>(), 1430);  // 10 + 200 + 200 + 1000 + 20 of mandated waits
  EXPECT_EQ(ComputerState(), before_);
  EXPECT_EQ(Configs(), (std::vector<std::string>{"preamble ", "set-address 10.1.2.77"}));
  EXPECT_NE(PrinterAddresses().find("10.1.2.77/24"), std::string::npos) << PrinterAddresses();
}

TEST_F(CliNetConfig, InsideTheSubnetShortForm) {
  StartPrinter("VUV58 Adireru", "10.1.2.40/24");
  const clitest::CliRun run = clitest::RunCli(
      {"--lang", "en", "--port", "enet:10.1.2.40", "set-ip", "10.1.2.41"});  // the first model
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Reset IP successfully!\n");
  EXPECT_EQ(ComputerState(), before_);
  EXPECT_EQ(Configs(), (std::vector<std::string>{"set-address 10.1.2.41"}));
}

TEST_F(CliNetConfig, OutsideTheSubnetFromATemporaryAddressAndTheIdAfterIt) {
  StartPrinter("RIR80 Evudeva", "192.168.5.7/24");
  clitest::CliRun run = clitest::RunCli(
      {"--lang", "en", "--model", "RIR", "set-ip", "10.1.2.42", "--printer", "192.168.5.7"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ComputerState(), before_);
  EXPECT_TRUE(sim_->WaitFor([](const testsim::SimEvent& l) {
    return l.kind == "accept" && l.Get("peer").rfind("192.168.5.8:", 0) == 0;
  }));
  // The ID reset at the printer's new address.
  run = clitest::RunCli(
      {"--lang", "en", "--model", "RIR", "--port", "enet:10.1.2.42", "set-id", "0a:00:ff:07"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Reset ID successfully!\n");
  const std::string row = IpOut({"-4", "neigh", "show", "10.1.2.42", "dev", "vh0"});
  EXPECT_NE(row.find(":0a:00:ff:07"), std::string::npos) << row;
  EXPECT_EQ(ComputerState(), before_);
}

TEST_F(CliNetConfig, AFailedResetExitsOneWithTheWindowsWords) {
  StartPrinter("RAD76 Ozuzir", "192.168.123.100/24");  // a short-form printer, long form asked
  const clitest::CliRun run =
      clitest::RunCli({"--lang", "en", "--model", "RIR", "set-ip", "10.1.2.43"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Reset IP failed! Check the  printer's type is correct or not!"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ComputerState(), before_);
}

TEST_F(CliNetConfig, WithoutTheRightExitsThreeAndChangesNothing) {
  StartPrinter("RIR80 Evudeva", "10.1.2.40/24");
  // Neither the program nor a helper holds CAP_NET_ADMIN.
  const std::vector<std::string> noRight = {"setpriv", "--bounding-set", "-net_admin"};
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--lang", "en", "--model", "RIR", "set-ip", "10.1.2.41",
                                 "--printer", "192.168.5.7"},
        std::vector<std::string>{"--lang", "en", "--model", "RIR", "--port", "enet:10.1.2.40",
                                 "set-id", "01:02:03:04"}}) {
    const clitest::CliRun run = clitest::RunCli(args, "", noRight, {"TILLORA_NET_HELPER="});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("needs the right CAP_NET_ADMIN"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\"Rights for the network configuration\""), std::string::npos);
    EXPECT_EQ(ComputerState(), before_);
    EXPECT_EQ(Accepted(), 0u);
  }
}

// The command line without the right, the network helper with it (a copy carrying the file
// capability, as the package installs it): the reset outside the subnet works through the
// helper, and the computer ends as it began.
TEST_F(CliNetConfig, WithTheHelperTheResetWorksWithoutTheRight) {
  StartPrinter("RIR80 Evudeva", "192.168.5.7/24");
  testfs::TempDir dir("cli-helper");
  const std::string helper = (dir.path() / "tillora-net-helper").string();
  std::filesystem::copy_file(TILLORA_NET_HELPER_BUILT_PATH, helper);
  std::string out;
  if (testnet::RunProgram({"setcap", "cap_net_admin+ep", helper}, &out) != 0)
    GTEST_SKIP() << "no file capabilities here: " << out;
  // No capability at all for the command line, and none that root would get back at exec.
  const std::vector<std::string> noRight = {
      "setpriv", "--securebits", "+noroot,+noroot_locked,+no_setuid_fixup", "--inh-caps=-all"};
  const std::vector<std::string> args = {"--lang", "en",        "--model",   "RIR",
                                         "set-ip", "10.1.2.45", "--printer", "192.168.5.7"};
  // Without the helper the same start has no right at all.
  const clitest::CliRun refused = clitest::RunCli(args, "", noRight, {"TILLORA_NET_HELPER="});
  EXPECT_EQ(refused.status, 3) << refused.err;
  const clitest::CliRun run = clitest::RunCli(args, "", noRight, {"TILLORA_NET_HELPER=" + helper});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Reset IP successfully!\n");
  EXPECT_TRUE(sim_->WaitFor([](const testsim::SimEvent& l) {
    return l.kind == "accept" && l.Get("peer").rfind("192.168.5.8:", 0) == 0;
  }));
  EXPECT_EQ(ComputerState(), before_);
}

// Ended by SIGINT, SIGTERM or SIGHUP while it holds the temporary address next to a printer that
// does not answer: the address is given back at once, the command is told as interrupted (with
// --json as its one object), and the shell sees 128 + the signal.
TEST_F(CliNetConfig, EachEndingSignalGivesTheTemporaryAddressBack) {
  const struct {
    int sig;
    bool json;
  } cases[] = {{SIGINT, true}, {SIGTERM, true}, {SIGHUP, true}, {SIGTERM, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.json ? " --json" : ""));
    std::vector<std::string> args = {"--lang", "en",        "--model",   "RIR",
                                     "set-ip", "10.1.2.44", "--printer", "192.168.5.7"};
    if (c.json) args.insert(args.begin(), "--json");
    clitest::CliProcess cli(args);
    ASSERT_TRUE(cli.started());
    const auto began = std::chrono::steady_clock::now();
    const auto until = began + 5s;
    while (!HasAddress("192.168.5.8") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(HasAddress("192.168.5.8")) << "the temporary address never came";
    std::this_thread::sleep_for(50ms);  // well inside the reset's waits
    cli.Signal(c.sig);
    const auto start = std::chrono::steady_clock::now();
    const clitest::CliRun run = cli.Wait(10s);
    const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - began)
                         .count();
    EXPECT_EQ(run.status, 128 + c.sig);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(ComputerState(), before_);
    const std::string name = c.sig == SIGINT ? "SIGINT" : c.sig == SIGTERM ? "SIGTERM" : "SIGHUP";
    if (!c.json) {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "Interrupted.: " + name + "\n");
      continue;
    }
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["command"], "set-ip");
    EXPECT_EQ(j["ok"], false);
    EXPECT_EQ(j["exit"], 128 + c.sig);
    EXPECT_EQ(j["message"], "Interrupted.");
    EXPECT_EQ(j["reason"], name);
    EXPECT_EQ(j["signal"], name);
    EXPECT_FALSE(j.contains("address")) << "the printer was not re-addressed";
    EXPECT_GE(j["elapsed_ms"].get<std::int64_t>(), 50);
    EXPECT_LE(j["elapsed_ms"].get<std::int64_t>(), ran);
  }
}

}  // namespace
