// The Debian package as installed (run by tests/packaging/installed_package.sh inside a
// throw-away root where the package was installed with dpkg and its postinst ran): the
// programs in /usr/bin find the helper in /usr/libexec/tillora by themselves, and the helper's
// group, mode and capability decide who may change the computer's network. The IP reset runs end
// to end through the packaged command line, as another user, against the virtual printer in a
// network namespace of its own.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/printer_network.h"
#include "tests/e2e/program_run.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using e2etest::ComputerState;
using e2etest::ProgramRun;

constexpr const char* kHelper = "/usr/libexec/tillora/tillora-net-helper";
constexpr const char* kTillora = "/usr/bin/tillora";
constexpr const char* kCli = "/usr/bin/tillora-cli";
// The printer outside the computer's subnet: the reset needs the temporary address 192.168.5.8.
const std::vector<std::string> kSetIp = {"--lang", "en",        "--model",   "RIR80",
                                         "set-ip", "10.1.2.41", "--printer", "192.168.5.7"};

bool HasAddress(const std::string& address) {
  return testnet::IpOut({"-4", "-o", "addr", "show"}).find(" " + address + "/") !=
         std::string::npos;
}

class InstalledPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("TILLORA_THROWAWAY_ROOT")) {
      GTEST_SKIP() << "runs inside the throw-away root of tests/packaging/installed_package.sh";
    }
    const group* g = getgrnam("tillora");
    ASSERT_NE(g, nullptr) << "postinst made no group tillora";
    gid_ = g->gr_gid;
    NETNS_OR_SKIP();
    ASSERT_EQ(e2etest::MakePrinterNetwork("pkgprn", ns_, cable_), "");
    ASSERT_TRUE(cable_->AddPeerAddress("192.168.5.7/24")) << cable_->error();
    sim_ = std::make_unique<testsim::SimProcess>(
        std::vector<std::string>{"--model", "RIR80 Evudeva", "--netns-apply", "vp0", "--reboot-ms",
                                 "200"},
        std::vector<std::string>{"ip", "netns", "exec", ns_->name()});
    ASSERT_TRUE(sim_->ready()) << sim_->failure();
    // A row an administrator set by hand: no program of the package may touch it.
    ASSERT_TRUE(testnet::Ip({"neigh", "add", "10.1.2.99", "lladdr", "02:00:00:00:00:99", "dev",
                             "vh0", "nud", "permanent"}));
    before_ = State();
  }
  // Addresses, routes and the neighbour rows set by hand (the kernel learns and forgets the
  // others with the traffic itself).
  static std::string State() {
    return ComputerState() + "--\n" + testnet::IpOut({"-4", "neigh", "show", "nud", "permanent"});
  }
  std::string PrinterAddresses() const {
    std::string out;
    ns_->Ip({"-4", "-o", "addr", "show", "dev", "vp0"}, &out);
    return out;
  }
  // nobody, as a member of the group or with no group at all; no capability of its own.
  std::vector<std::string> As(bool member) const {
    return {"setpriv", "--reuid=65534", "--regid=65534",
            member ? "--groups=" + std::to_string(gid_) : "--clear-groups"};
  }
  std::size_t Accepted() const {
    return sim_->Count([](const testsim::SimEvent& l) { return l.kind == "accept"; });
  }

  gid_t gid_ = 0;
  std::unique_ptr<testnet::NamedNetns> ns_;
  std::unique_ptr<testnet::VethPair> cable_;
  std::unique_ptr<testsim::SimProcess> sim_;
  std::string before_;
};

TEST_F(InstalledPackage, PostinstGaveTheHelperItsGroupModeAndCapability) {
  struct stat st {};
  ASSERT_EQ(stat(kHelper, &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, gid_);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_LT(gid_, 1000u) << "the group is no system group";
  // The file capability, as getcap reads it.
  ProgramRun getcap({}, "getcap", {kHelper});
  EXPECT_NE(getcap.Finish().find("cap_net_admin=ep"), std::string::npos);
}

TEST_F(InstalledPackage, AMemberOfTheGroupResetsThePrinterThroughThePackagedHelper) {
  ASSERT_NE(before_.find("10.1.2.99 dev vh0 lladdr 02:00:00:00:00:99 PERMANENT"), std::string::npos)
      << before_;
  const auto start = Clock::now();
  std::vector<std::string> args{"--json"};
  args.insert(args.end(), kSetIp.begin(), kSetIp.end());
  ProgramRun run(As(true), kCli, args);
  const std::string out = run.Finish();
  std::cout << "[ installed ] tillora-cli set-ip as a member: "
            << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()
            << " ms\n";
  ASSERT_EQ(run.exit_status(), 0) << out << run.Errors();
  const nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << out;
  EXPECT_EQ(j["command"], "set-ip");
  EXPECT_EQ(j["ok"], true);
  EXPECT_EQ(j["message"], "Reset IP successfully!");
  EXPECT_EQ(j["address"], "10.1.2.41");
  // The printer was reached from the temporary address the helper gave the computer ...
  EXPECT_TRUE(sim_->WaitFor([](const testsim::SimEvent& l) {
    return l.kind == "accept" && l.Get("peer").rfind("192.168.5.8:", 0) == 0;
  }));
  // ... and really took the new address ...
  EXPECT_TRUE(testwait::WaitUntil(
      [&] { return PrinterAddresses().find(" 10.1.2.41/24 ") != std::string::npos; }, 5s))
      << PrinterAddresses();
  // ... and the computer ends as it began.
  EXPECT_EQ(State(), before_);
}

TEST_F(InstalledPackage, SomeoneOutsideTheGroupGetsTheMissingRightAndNothingChanges) {
  const auto start = Clock::now();
  ProgramRun run(As(false), kCli, kSetIp);
  const std::string out = run.Finish();
  const std::string err = run.Errors();
  EXPECT_EQ(run.exit_status(), 3) << out << err;
  EXPECT_NE(err.find("needs the right CAP_NET_ADMIN"), std::string::npos) << err;
  EXPECT_NE(err.find("\"Rights for the network configuration\""), std::string::npos) << err;
  EXPECT_EQ(out, "") << "no success on standard output";
  EXPECT_LT(Clock::now() - start, 5s) << "not at once";
  EXPECT_EQ(Accepted(), 0u) << "something reached the printer";
  EXPECT_EQ(sim_->Count([](const testsim::SimEvent& l) { return l.kind == "rx"; }), 0u)
      << "bytes reached the printer";
  EXPECT_EQ(sim_->Count([](const testsim::SimEvent& l) { return l.kind == "config"; }), 0u);
  EXPECT_NE(PrinterAddresses().find(" 192.168.5.7/24 "), std::string::npos) << PrinterAddresses();
  EXPECT_EQ(PrinterAddresses().find(" 10.1.2.41/"), std::string::npos) << PrinterAddresses();
  EXPECT_EQ(State(), before_);
}

// A command that holds no temporary address takes its ending signals in a handler of the
// installed program's own: run by someone without any right against the printer outside the
// subnet, a status watch ended by SIGTERM writes its interrupted object last, ends with 143 and
// leaves the computer as it was.
TEST_F(InstalledPackage, AnInterruptedWatchSaysSoLastAndChangesNothing) {
  ProgramRun run(As(false), kCli,
                 {"--lang", "en", "--json", "status", "--watch", "--printer", "192.168.5.7"});
  ASSERT_GT(run.pid(), 0);
  ASSERT_TRUE(testwait::WaitUntil([&] { return run.Output().find('\n') != std::string::npos; }, 5s))
      << run.Errors();
  kill(run.pid(), SIGTERM);
  const std::string out = run.Finish(5s);
  EXPECT_EQ(run.exit_status(), 128 + SIGTERM) << out << run.Errors();
  const std::string last = out.substr(out.find('\n') + 1);
  const nlohmann::json j = nlohmann::json::parse(last, nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << out;
  EXPECT_EQ(j["command"], "status");
  EXPECT_EQ(j["message"], "Interrupted.");
  EXPECT_EQ(j["signal"], "SIGTERM");
  EXPECT_EQ(j["exit"], 128 + SIGTERM);
  EXPECT_EQ(State(), before_);
}

// The installed window itself: at its start it removes a temporary address left by an earlier
// run, which without the right of its own it can do only through the helper beside it.
TEST_F(InstalledPackage, TheInstalledProgramWorksThroughTheHelperBesideIt) {
  const std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen"};
  auto leave = [] {
    return testnet::Ip({"addr", "add", "10.1.2.77/24", "dev", "vh0", "label", "vh0:tq", "valid_lft",
                        "60", "preferred_lft", "60"});
  };
  // Outside the group it cannot: the address stays while the window is up.
  ASSERT_TRUE(leave());
  {
    ProgramRun stranger(As(false), kTillora, {}, env);
    ASSERT_GT(stranger.pid(), 0);
    testwait::WaitUntil([&] { return false; }, 1500ms);  // the window is up by then
    EXPECT_TRUE(HasAddress("10.1.2.77")) << "removed without the right";
    stranger.End(SIGTERM);
  }
  // A member's window removes it at once.
  ProgramRun member(As(true), kTillora, {}, env);
  ASSERT_GT(member.pid(), 0);
  EXPECT_TRUE(testwait::WaitUntil([] { return !HasAddress("10.1.2.77"); }, 10s))
      << "the installed program did not reach its helper";
  member.End(SIGTERM);
  EXPECT_EQ(State(), before_);
}

}  // namespace
