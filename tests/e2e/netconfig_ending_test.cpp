// The computer's own configuration is never left changed: the program ended by SIGTERM, SIGINT
// or SIGHUP in the middle of an IP reset gives its temporary address back at once; killed with
// SIGKILL, the kernel removes the address when its lifetime ends, and the next run recognises and
// removes it before that, leaving addresses that someone else configured alone. Without
// CAP_NET_ADMIN the procedures say so and change nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTest>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dialogkit/ipaddress.h"
#include "dialogkit/messagebox.h"
#include "tests/e2e/printer_network.h"
#include "tests/e2e/program_run.h"
#include "tests/support/capability_scope.h"
#include "tests/support/ipv4.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"
#include "tillora/hostnet/HostAdapter.h"
#include "tillora/netconfig/ConfigGuard.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/PosApp.h"
#include "tillora/window/PosDlg.h"

using namespace tillora;

extern char** environ;

namespace {

using testnet::Addr;
using testnet::IpOut;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testwait::WaitUntil;

using e2etest::ComputerState;

bool HasAddress(const std::string& address) {
  return IpOut({"-4", "-o", "addr", "show"}).find(" " + address + "/") != std::string::npos;
}

// The child program, started without waiting; the destructor kills and reaps it if needed.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> all{PROCEDURE_CHILD_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(env);
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  pid_t pid() const { return pid_; }
  // The raw wait status.
  int Wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
};

class NetConfigEnding : public ::testing::Test {
 protected:
  void SetUp() override {
    NETNS_OR_SKIP();
    unsetenv(kConfigGuardVariable);
    ASSERT_EQ(e2etest::MakePrinterNetwork("endprn", ns_, cable_), "");
    // Addresses that someone else configured: one with a label of its own, one with a lifetime
    // of its own. Neither may ever be removed by the program.
    ASSERT_TRUE(
        testnet::Ip({"addr", "add", "192.168.77.1/24", "dev", "vh0", "label", "vh0:other"}));
    ASSERT_TRUE(testnet::Ip({"addr", "add", "192.168.78.1/24", "dev", "vh0", "valid_lft", "600",
                             "preferred_lft", "600"}));
    before_ = ComputerState();
  }
  void TearDown() override {
    sim_.reset();
    cable_.reset();
    ns_.reset();
    SetCurrentLanguage(Language::SimplifiedChinese);
  }

  // Starts the IP reset towards a printer at 192.168.5.7 that does not answer: the program holds
  // the temporary address 192.168.5.8 for about a second, then 192.168.123.254. Returns once the
  // first one is there.
  std::unique_ptr<Child> StartMidProcedure(const std::string& lifetime = "") {
    std::vector<std::string> env;
    if (!lifetime.empty()) env.push_back(std::string(kTemporaryLifetimeVariable) + "=" + lifetime);
    auto child = std::make_unique<Child>(std::vector<std::string>{"192.168.5.7"}, env);
    EXPECT_GT(child->pid(), 0);
    EXPECT_TRUE(WaitUntil([] { return HasAddress("192.168.5.8"); }, 5000ms))
        << "the procedure never gave the computer its temporary address";
    return child;
  }

  std::unique_ptr<testnet::NamedNetns> ns_;
  std::unique_ptr<testnet::VethPair> cable_;
  std::unique_ptr<testsim::SimProcess> sim_;
  std::string before_;
};

TEST_F(NetConfigEnding, EndingSignalsGiveTheTemporaryAddressBackAtOnce) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    auto child = StartMidProcedure();
    // The address carries the program's mark.
    const std::string held = IpOut({"-4", "-o", "addr", "show", "to", "192.168.5.8"});
    EXPECT_NE(held.find("vh0:tq"), std::string::npos) << held;
    ASSERT_EQ(kill(child->pid(), sig), 0);
    const auto start = Clock::now();
    const int status = child->Wait();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // Ended by the signal itself, as its default would have, and promptly (not after the
    // procedure's remaining waits).
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), sig);
    }
    EXPECT_LT(ms.count(), 500) << "the program finished the procedure before ending";
    EXPECT_EQ(ComputerState(), before_);
  }
}

TEST_F(NetConfigEnding, AfterSigkillTheNextRunRemovesTheLeftoverAndNothingElse) {
  auto child = StartMidProcedure();
  ASSERT_EQ(kill(child->pid(), SIGKILL), 0);
  child->Wait();
  // Nothing could give it back: it is still there, marked and with a lifetime.
  const std::string left = IpOut({"-4", "addr", "show", "to", "192.168.5.8"});
  ASSERT_NE(left.find("vh0:tq"), std::string::npos) << left;
  EXPECT_EQ(left.find("forever"), std::string::npos) << left;
  EXPECT_NE(ComputerState(), before_);

  // The next run: the leftover neither shows as the computer's address nor stays.
  CHostAdapter next;
  EXPECT_EQ(next.address(), "10.1.2.30");
  EXPECT_EQ(ComputerState(), before_);
}

TEST_F(NetConfigEnding, AfterSigkillTheKernelRemovesTheAddressWhenItsLifetimeEnds) {
  const unsigned lifetime = hostadapter::kMinTemporaryLifetime;
  auto child = StartMidProcedure(std::to_string(lifetime));
  const auto added = Clock::now();
  ASSERT_EQ(kill(child->pid(), SIGKILL), 0);
  child->Wait();
  ASSERT_NE(ComputerState(), before_);
  // The kernel looks at lifetimes about once a second.
  EXPECT_TRUE(
      WaitUntil([&] { return ComputerState() == before_; }, std::chrono::seconds(lifetime + 3)))
      << ComputerState();
  const auto gone = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - added);
  std::cout << "[ lifetime ] temporary address gone " << gone.count() << " ms after it was added"
            << " (lifetime " << lifetime << " s)\n";
  EXPECT_GE(gone.count(), (lifetime - 1) * 1000L);
}

class NetConfigWithoutRight : public NetConfigEnding {
 protected:
  void SetUp() override {
    NetConfigEnding::SetUp();
    // No helper either, unless a test names it.
    setenv(kNetHelperVariable, "", 1);
  }
  void StartPrinter() {
    ASSERT_TRUE(cable_->AddPeerAddress("10.1.2.40/24")) << cable_->error();
    sim_ = std::make_unique<testsim::SimProcess>(
        std::vector<std::string>{"--model", "RIR80 Evudeva", "--netns-apply", "vp0", "--reboot-ms",
                                 "200"},
        std::vector<std::string>{"ip", "netns", "exec", ns_->name()});
    ASSERT_TRUE(sim_->ready()) << sim_->failure();
    before_ = ComputerState();
    dlg_ = std::make_unique<CPosDlg>();
    dlg_->Create();
    dlg_->ComboSetCurSel(IDC_MODEL, dlg_->ComboFindString(IDC_MODEL, -1, "RIR80 Evudeva"));
    dlg_->OnModelKillFocus();
  }
  void TearDown() override {
    dlg_.reset();
    unsetenv(kNetHelperVariable);
    NetConfigEnding::TearDown();
  }
  std::vector<dk::MessageRecord> Click(int id) {
    dk::ScopedRecorder rec;
    QTest::mouseClick(dlg_->GetDlgItem(id), Qt::LeftButton);
    return rec.records();
  }
  std::size_t Accepted() const {
    return sim_->Count([](const testsim::SimEvent& l) { return l.kind == "accept"; });
  }
  std::unique_ptr<CPosDlg> dlg_;
};

TEST_F(NetConfigWithoutRight, ResetsSayWhichRightIsMissingAndChangeNothing) {
  StartPrinter();
  dlg_->IpCtrl(IDC_NEW_ID).SetAddress(Addr(1, 2, 3, 4));
  testcap::WithoutCapability dropped(CAP_NET_ADMIN);
  ASSERT_TRUE(dropped.ok());
  for (int language : {1, 0}) {
    SetCurrentLanguage(language ? Language::English : Language::SimplifiedChinese);
    for (int button : {IDC_SET_IP, IDC_SET_ID}) {
      SCOPED_TRACE("button " + std::to_string(button) + " language " + std::to_string(language));
      // The IP reset towards a printer outside the subnet would need a temporary address; the ID
      // reset of a printer that answers would need the flush of its row.
      dlg_->IpCtrl(IDC_PRINTER_IP)
          .SetAddress(button == IDC_SET_IP ? Addr(192, 168, 5, 7) : Addr(10, 1, 2, 40));
      const auto boxes = Click(button);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].title, "Error");
      EXPECT_NE(boxes[0].text.find("CAP_NET_ADMIN"), std::string::npos) << boxes[0].text;
      EXPECT_NE(boxes[0].text.find("\"Rights for the network configuration\""), std::string::npos)
          << boxes[0].text;
      EXPECT_NE(boxes[0].text.find(language ? "Nothing was changed" : "未做任何更改"),
                std::string::npos)
          << boxes[0].text;
      EXPECT_EQ(ComputerState(), before_);
      EXPECT_EQ(Accepted(), 0u) << "something reached the printer";
    }
  }
}

TEST_F(NetConfigWithoutRight, TheConnectionTestGoesOnButSaysTheFlushFailed) {
  StartPrinter();
  SetCurrentLanguage(Language::English);
  dlg_->IpCtrl(IDC_PRINTER_IP).SetAddress(Addr(10, 1, 2, 40));
  // With the right: the printer's row is flushed, and the box is the plain one.
  auto boxes = Click(IDC_CONNECT_TEST);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Connect successfully !");
  ASSERT_NE(IpOut({"-4", "neigh", "show", "10.1.2.40"}).find("lladdr"), std::string::npos);

  testcap::WithoutCapability dropped(CAP_NET_ADMIN);
  ASSERT_TRUE(dropped.ok());
  boxes = Click(IDC_CONNECT_TEST);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "SUCCESS");
  EXPECT_EQ(boxes[0].text.rfind("Connect successfully !\n\n", 0), 0u) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("could not be flushed"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("CAP_NET_ADMIN"), std::string::npos) << boxes[0].text;
  // The printer's log may come a moment after the connection.
  EXPECT_TRUE(sim_->WaitForCount([](const testsim::SimEvent& l) { return l.kind == "accept"; }, 2,
                                 std::chrono::milliseconds(2000)));
}

// Tillora without the right, the network helper with it: the resets work, and the computer ends
// as it began.
TEST_F(NetConfigWithoutRight, WithTheHelperTheResetsWork) {
  setenv(kNetHelperVariable, NET_HELPER_PATH, 1);
  ASSERT_TRUE(cable_->AddPeerAddress("192.168.5.7/24")) << cable_->error();
  StartPrinter();
  SetCurrentLanguage(Language::English);
  testcap::WithoutCapability dropped(CAP_NET_ADMIN);
  ASSERT_TRUE(dropped.ok());

  // The printer outside the subnet: reached from a temporary address added by the helper.
  const auto listening = [](const testsim::SimEvent& l) { return l.kind == "listen"; };
  const std::size_t ports = sim_->Count(listening);
  dlg_->IpCtrl(IDC_PRINTER_IP).SetAddress(Addr(192, 168, 5, 7));
  dlg_->IpCtrl(IDC_NEW_IP).SetAddress(Addr(10, 1, 2, 41));
  auto boxes = Click(IDC_SET_IP);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Reset IP successfully!");
  EXPECT_EQ(ComputerState(), before_);
  EXPECT_TRUE(sim_->WaitFor([](const testsim::SimEvent& l) {
    return l.kind == "accept" && l.Get("peer").rfind("192.168.5.8:", 0) == 0;
  }));
  // The printer restarts on its new address before the next step, as a technician waits for it;
  // on a loaded machine the restart can outlast the ID reset's own wait.
  ASSERT_TRUE(sim_->WaitForCount(listening, 2 * ports, std::chrono::milliseconds(5000)));

  // The ID reset judges by the row learned after the helper's flush.
  dlg_->IpCtrl(IDC_PRINTER_IP).SetAddress(Addr(10, 1, 2, 41));
  dlg_->IpCtrl(IDC_NEW_ID).SetAddress(Addr(1, 2, 3, 4));
  boxes = Click(IDC_SET_ID);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Reset ID successfully!");
  EXPECT_EQ(ComputerState(), before_);
}

// The address next to the printer is not free: a PC on the cable holds it, a route goes through
// it, the computer knows a host there, or another window holds the one temporary address. The
// helper refuses, the window says so in a box of its own in the interface language, and the
// computer and the printer are left as they were.
TEST_F(NetConfigWithoutRight, AnAddressTheResetMayNotTakeIsRefusedInItsOwnBox) {
  setenv(kNetHelperVariable, NET_HELPER_PATH, 1);
  ASSERT_TRUE(cable_->AddPeerAddress("192.168.5.7/24")) << cable_->error();
  StartPrinter();
  const pid_t window = fork();  // another Tillora window, in the middle of its procedure
  if (window == 0) {
    pause();
    _exit(0);
  }
  const std::string other = std::to_string(window);
  const struct {
    const char* what;
    std::vector<std::string> prepared;  // "ip" in the printer's namespace when it starts with -n
    std::vector<std::string> undo;
    const char* english;
    const char* chinese;
  } cases[] = {
      {"a PC holds it",
       {"-n", ns_->name(), "addr", "add", "192.168.5.8/24", "dev", "vp0"},
       {"-n", ns_->name(), "addr", "del", "192.168.5.8/24", "dev", "vp0"},
       "answered for the address",
       "应答了该地址"},
      {"a route goes through it",
       {"route", "add", "10.88.0.0/16", "via", "192.168.5.8", "dev", "vh0", "onlink"},
       {"route", "del", "10.88.0.0/16"},
       "a gateway's",
       "网关的地址"},
      {"the computer knows a host there",
       {"neigh", "replace", "192.168.5.8", "lladdr", "02:00:00:00:05:08", "dev", "vh0", "nud",
        "reachable"},
       {"neigh", "del", "192.168.5.8", "dev", "vh0"},
       "the computer knows it as reachable",
       "计算机知道它可以到达"},
      {"another window holds the temporary address",
       {"addr", "add", "192.168.9.9/24", "dev", "vh0", "label", "vh0:tq" + other, "valid_lft", "60",
        "preferred_lft", "60"},
       {"addr", "del", "192.168.9.9/24", "dev", "vh0"},
       "already carries another temporary address",
       "已有另一个临时地址"},
  };
  testcap::WithoutCapability dropped(CAP_NET_ADMIN);
  ASSERT_TRUE(dropped.ok());
  for (const auto& c : cases) {
    ASSERT_TRUE(testnet::Ip(c.prepared)) << c.what;
    const std::string before = ComputerState();
    for (int language : {1, 0}) {
      SetCurrentLanguage(language ? Language::English : Language::SimplifiedChinese);
      SCOPED_TRACE(std::string(c.what) + ", language " + std::to_string(language));
      dlg_->IpCtrl(IDC_PRINTER_IP).SetAddress(Addr(192, 168, 5, 7));
      dlg_->IpCtrl(IDC_NEW_IP).SetAddress(Addr(10, 1, 2, 41));
      const auto boxes = Click(IDC_SET_IP);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].title, "Error");
      EXPECT_NE(boxes[0].text.find(language ? c.english : c.chinese), std::string::npos)
          << boxes[0].text;
      EXPECT_NE(boxes[0].text.find(language ? "Nothing was changed" : "未做任何更改"),
                std::string::npos)
          << boxes[0].text;
      EXPECT_EQ(ComputerState(), before);
      EXPECT_EQ(Accepted(), 0u) << "the reset went on";
    }
    testnet::Ip(c.undo);
  }
  kill(window, SIGKILL);
  waitpid(window, nullptr, 0);
  EXPECT_EQ(IpOut({"-4", "neigh", "show", "192.168.5.8"}), "");
}

// A helper that the kernel refuses the right ("Operation not permitted", here the real helper
// started without CAP_NET_ADMIN in its bounding set, as on a system whose policy denies it) holds
// no right: the missing-right box at the first refused change, and nothing changed.
TEST_F(NetConfigWithoutRight, AHelperRefusedByTheKernelIsTheMissingRight) {
  testfs::TempDir dir("refusedhelper");
  ASSERT_FALSE(dir.path().empty());
  const std::string wrapper = (dir.path() / "helper").string();
  testfs::WriteFile(wrapper, std::string("#!/bin/sh\nexec setpriv --inh-caps=-net_admin "
                                         "--bounding-set=-net_admin ") +
                                 NET_HELPER_PATH + " \"$@\"\n");
  chmod(wrapper.c_str(), 0755);
  setenv(kNetHelperVariable, wrapper.c_str(), 1);
  StartPrinter();
  dlg_->IpCtrl(IDC_NEW_ID).SetAddress(Addr(1, 2, 3, 4));
  // The printer's row is there to be flushed (the ID reset's first change).
  ASSERT_TRUE(testnet::Ip({"neigh", "replace", "10.1.2.40", "lladdr", "02:00:00:00:00:40", "dev",
                           "vh0", "nud", "reachable"}));
  before_ = ComputerState();
  testcap::WithoutCapability dropped(CAP_NET_ADMIN);
  ASSERT_TRUE(dropped.ok());
  SetCurrentLanguage(Language::English);
  for (int button : {IDC_SET_IP, IDC_SET_ID}) {
    SCOPED_TRACE("button " + std::to_string(button));
    dlg_->IpCtrl(IDC_PRINTER_IP)
        .SetAddress(button == IDC_SET_IP ? Addr(192, 168, 5, 7) : Addr(10, 1, 2, 40));
    const auto start = Clock::now();
    const auto boxes = Click(button);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("CAP_NET_ADMIN"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Nothing was changed"), std::string::npos) << boxes[0].text;
    // At once: not after the procedure's waits.
    EXPECT_LT(Clock::now() - start, 900ms);
    EXPECT_EQ(ComputerState(), before_);
    EXPECT_EQ(Accepted(), 0u) << "something reached the printer";
  }
}

std::string RunProcedure(const std::vector<std::string>& launcher, const std::string& helper,
                         const std::vector<std::string>& args) {
  return e2etest::ProgramRun(launcher, PROCEDURE_CHILD_PATH, args,
                             {std::string(kNetHelperVariable) + "=" + helper})
      .Finish();
}

// Whatever keeps the helper from holding CAP_NET_ADMIN for this user, SetIP says that the right
// is missing at once and changes nothing; with a helper that holds it, the reset works for a
// member of the helper's group, and the computer ends as it began.
TEST_F(NetConfigWithoutRight, OnlyAHelperThatReallyHoldsTheRightCounts) {
  ASSERT_TRUE(cable_->AddPeerAddress("192.168.5.7/24")) << cable_->error();
  StartPrinter();
  testfs::TempDir dir("helpers");
  ASSERT_FALSE(dir.path().empty());
  chmod(dir.path().c_str(), 0755);
  constexpr gid_t kGroup = 64123;
  // The installed form of the helper: root:group 0750, with or without the capability.
  auto install = [&](const std::string& name, bool capable) {
    const std::string p = (dir.path() / name).string();
    std::filesystem::copy_file(NET_HELPER_PATH, p);
    EXPECT_EQ(chown(p.c_str(), 0, kGroup), 0);
    EXPECT_EQ(chmod(p.c_str(), 0750), 0);
    if (capable) {
      EXPECT_EQ(std::system(("setcap cap_net_admin+ep '" + p + "'").c_str()), 0);
    }
    return p;
  };
  const std::string plain = install("plain", false);
  const std::string capable = install("capable", true);
  const std::vector<std::string> member{"setpriv", "--reuid=65534", "--regid=65534",
                                        "--groups=64123"};
  const std::vector<std::string> stranger{"setpriv", "--reuid=65534", "--regid=65534",
                                          "--clear-groups"};
  struct Case {
    const char* name;
    std::vector<std::string> launcher;
    std::string helper;
  };
  const Case refused[] = {
      {"a member, the helper without its capability (setcap failed)", member, plain},
      {"not a member of the helper's group", stranger, capable},
      {"root without CAP_NET_ADMIN in its bounding set, the build tree's helper",
       {"setpriv", "--inh-caps=-net_admin", "--bounding-set=-net_admin"},
       NET_HELPER_PATH},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const auto start = Clock::now();
    const std::string out = RunProcedure(c.launcher, c.helper, {"192.168.5.7", "10.1.2.41"});
    EXPECT_NE(out.find("box Error|"), std::string::npos) << out;
    EXPECT_NE(out.find("CAP_NET_ADMIN"), std::string::npos) << out;
    EXPECT_EQ(out.find("\nbox "), std::string::npos) << "more than one box: " << out;
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_EQ(ComputerState(), before_);
    EXPECT_EQ(Accepted(), 0u) << "something reached the printer";
  }

  const std::string out = RunProcedure(member, capable, {"192.168.5.7", "10.1.2.41"});
  EXPECT_EQ(out, "box SUCCESS|重设IP成功!\n");
  EXPECT_EQ(ComputerState(), before_);
  EXPECT_TRUE(sim_->WaitFor([](const testsim::SimEvent& l) {
    return l.kind == "accept" && l.Get("peer").rfind("192.168.5.8:", 0) == 0;
  }));
}

}  // namespace
