// The Debian package as installed (run by tests/packaging/installed_package.sh inside a
// throw-away root where the package was installed with dpkg and its postinst ran): the
// programs in /usr/bin find the helper in /usr/libexec/tillora by themselves, and the helper's
// group, mode and capability decide who may change the computer's network. The IP reset runs end
// to end, as another user, against the virtual printer in a network namespace of its own.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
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
// The IP reset as a program of its own, put beside the installed programs by the script.
constexpr const char* kProcedure = "/usr/bin/tillora-procedure-child";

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
    before_ = ComputerState();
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
  const auto start = Clock::now();
  ProgramRun run(As(true), kProcedure, {"192.168.5.7", "10.1.2.41"});
  const std::string out = run.Finish();
  std::cout << "[ installed ] IP reset as a member: "
            << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()
            << " ms\n";
  EXPECT_EQ(out, "box SUCCESS|重设IP成功!\n");
  // The printer was reached from the temporary address the helper gave the computer ...
  EXPECT_TRUE(sim_->WaitFor([](const testsim::SimEvent& l) {
    return l.kind == "accept" && l.Get("peer").rfind("192.168.5.8:", 0) == 0;
  }));
  // ... and the computer ends as it began.
  EXPECT_EQ(ComputerState(), before_);
}

TEST_F(InstalledPackage, SomeoneOutsideTheGroupGetsTheMissingRightAndNothingChanges) {
  const auto start = Clock::now();
  ProgramRun run(As(false), kProcedure, {"192.168.5.7", "10.1.2.41"});
  const std::string out = run.Finish();
  EXPECT_EQ(out.rfind("box Error|", 0), 0u) << out;
  EXPECT_NE(out.find("CAP_NET_ADMIN"), std::string::npos) << out;
  EXPECT_EQ(out.find("\nbox "), std::string::npos) << "more than one box: " << out;
  EXPECT_LT(Clock::now() - start, 5s) << "not at once";
  EXPECT_EQ(Accepted(), 0u) << "something reached the printer";
  EXPECT_EQ(ComputerState(), before_);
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
  EXPECT_EQ(ComputerState(), before_);
}

}  // namespace
