// Starting the network helper: whether a helper file would really hold CAP_NET_ADMIN for this
// user (its file capability, the bounding set, nosuid mounts, who may run it), the answer read
// within a bound, and a clean signal state for the helper whatever the caller's thread blocks.
#include "platform/net_helper_client.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/capability.h"
#include "platform/fs.h"
#include "tests/support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kHelperGroup = 64123;  // a group of the helper that nobody is not in by itself

// A shell script as a stand-in helper.
std::string Script(const fs::path& dir, const std::string& name, const std::string& body) {
  const fs::path p = dir / name;
  testfs::WriteFile(p, "#!/bin/sh\n" + body);
  chmod(p.c_str(), 0755);
  return p.string();
}

bool Shell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// Runs what in a forked child (single-threaded there, so it may change its own ids, mounts and
// bounding set) and gives its answer.
bool InChild(const std::function<bool()>& what) {
  const pid_t pid = fork();
  if (pid == 0) _exit(what() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool BecomeNobody(bool inHelperGroup) {
  const gid_t groups[] = {kHelperGroup};
  return setgroups(inHelperGroup ? 1 : 0, groups) == 0 &&
         setresgid(kNobody, kNobody, kNobody) == 0 && setresuid(kNobody, kNobody, kNobody) == 0;
}

class HelperCapability : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true") {
        FAIL() << "needs root to give files capabilities";
      }
      GTEST_SKIP() << "needs root to give files capabilities";
    }
    ASSERT_FALSE(dir_.path().empty());
    chmod(dir_.path().c_str(), 0755);  // nobody must reach the files
    // A real program as the helper: /bin/true, copied, so that its capability is its own.
    helper_ = (dir_.path() / "helper").string();
    ASSERT_TRUE(Shell("cp /bin/true '" + helper_ + "'"));
  }
  // The installed form: root:group 0750, with the capability given by setcap's words.
  void Install(const std::string& caps) {
    ASSERT_EQ(chown(helper_.c_str(), 0, kHelperGroup), 0);
    ASSERT_EQ(chmod(helper_.c_str(), 0750), 0);
    if (!caps.empty()) {
      ASSERT_TRUE(Shell("setcap " + caps + " '" + helper_ + "'"));
    }
  }
  bool GainsAsNobody(bool inGroup) {
    return InChild([&] {
      return BecomeNobody(inGroup) &&
             platform::ExecGainsCapability(helper_, CAP_NET_ADMIN, nullptr);
    });
  }
  testfs::TempDir dir_{"helpercap"};
  std::string helper_;
};

TEST_F(HelperCapability, OnlyAFileThatReallyHoldsTheCapabilityCountsForAUser) {
  struct Case {
    const char* name;
    const char* caps;  // setcap's words, "" for none
    bool inGroup;
    bool gains;
  };
  const Case cases[] = {
      {"installed, member of the group", "cap_net_admin+ep", true, true},
      {"installed, not in the group", "cap_net_admin+ep", false, false},
      {"no capability given (setcap never ran or failed)", "", true, false},
      {"permitted but not effective", "cap_net_admin+p", true, false},
      {"another capability only", "cap_net_raw+ep", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Shell("setcap -r '" + helper_ + "' 2>/dev/null || true"));
    Install(c.caps);
    EXPECT_EQ(GainsAsNobody(c.inGroup), c.gains);
  }
}

TEST_F(HelperCapability, TheWordsSayWhatIsMissing) {
  Install("");
  std::string why;
  EXPECT_TRUE(InChild([&] {
    return BecomeNobody(true) && !platform::ExecGainsCapability(helper_, CAP_NET_ADMIN, &why) &&
           why.find("holds no such capability") != std::string::npos;
  }));
  EXPECT_TRUE(InChild([&] {
    return BecomeNobody(false) && !platform::ExecGainsCapability(helper_, CAP_NET_ADMIN, &why) &&
           why.find("may not run") != std::string::npos;
  }));
  EXPECT_FALSE(
      platform::ExecGainsCapability((dir_.path() / "missing").string(), CAP_NET_ADMIN, &why));
  EXPECT_NE(why.find("No such file"), std::string::npos) << why;
  EXPECT_FALSE(platform::ExecGainsCapability("", CAP_NET_ADMIN, &why));
}

TEST_F(HelperCapability, ACapableFileOnANosuidMountCountsForNothing) {
  Install("cap_net_admin+ep");
  ASSERT_TRUE(GainsAsNobody(true));
  const fs::path mountPoint = dir_.path() / "nosuid";
  fs::create_directory(mountPoint);
  const std::string copy = (mountPoint / "helper").string();
  EXPECT_TRUE(InChild([&] {
    // A private mount namespace: the mount goes away with the child.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return false;
    if (mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_NOSUID, "mode=0755") != 0) return false;
    // The copy keeps owner, mode and capability.
    if (!Shell("cp -a --preserve=all '" + helper_ + "' '" + copy + "' && getcap '" + copy +
               "' | grep -q cap_net_admin"))
      return false;
    std::string why;
    return BecomeNobody(true) && !platform::ExecGainsCapability(copy, CAP_NET_ADMIN, &why) &&
           why.find("nosuid") != std::string::npos;
  }));
}

TEST_F(HelperCapability, RootGainsItOnlyThroughTheBoundingSetAndWithoutNoNewPrivs) {
  Install("");  // root gets every capability of the bounding set at exec, file capability or not
  EXPECT_TRUE(platform::ExecGainsCapability(helper_, CAP_NET_ADMIN, nullptr));
  // As setpriv --bounding-set=-net_admin leaves it.
  EXPECT_FALSE(InChild([&] {
    return prctl(PR_CAPBSET_DROP, CAP_NET_ADMIN, 0, 0, 0) == 0 &&
           platform::ExecGainsCapability(helper_, CAP_NET_ADMIN, nullptr);
  }));
  Install("cap_net_admin+ep");
  EXPECT_FALSE(InChild([&] {
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && BecomeNobody(true) &&
           platform::ExecGainsCapability(helper_, CAP_NET_ADMIN, nullptr);
  }));
}

class HelperRun : public ::testing::Test {
 protected:
  testfs::TempDir dir_{"helperrun"};
};

TEST_F(HelperRun, AnswersAreReadAndTheKernelsRefusalIsTold) {
  struct Case {
    const char* body;
    bool ok;
    bool refused;
    const char* words;
  };
  const Case cases[] = {
      {"echo ok\n", true, false, ""},
      {"echo 'error: flushing the neighbours of vh0: Operation not permitted'; exit 1\n", false,
       true, "flushing the neighbours of vh0: Operation not permitted"},
      {"echo 'error: eth9 does not exist'; exit 1\n", false, false, "eth9 does not exist"},
      {"exit 3\n", false, false, "gave no answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    platform::NetHelperClient client(Script(dir_.path(), "h", c.body));
    std::string error;
    bool refused = !c.refused;
    EXPECT_EQ(client.Run({"flush-arp", "vh0"}, &error, &refused), c.ok);
    EXPECT_EQ(refused, c.refused);
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
  }
}

TEST_F(HelperRun, AHelperThatNeverAnswersIsEndedWithinTheBound) {
  const std::string pidFile = (dir_.path() / "pid").string();
  for (const char* body : {"echo $$ >'%s'; exec sleep 30\n",         // keeps its output open
                           "echo $$ >'%s'; exec sleep 30 >&-\n"}) {  // closes it, never ends
    SCOPED_TRACE(body);
    char text[256];
    std::snprintf(text, sizeof text, body, pidFile.c_str());
    platform::NetHelperClient client(Script(dir_.path(), "slow", text), 300);
    std::string error;
    const auto start = Clock::now();
    EXPECT_FALSE(client.Run({"flush-arp", "vh0"}, &error));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 2000ms);
    EXPECT_NE(error.find("no answer within 300 ms"), std::string::npos) << error;
    // Ended and reaped: no such process any more.
    const pid_t pid = std::stoi(testfs::ReadFile(pidFile));
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
  }
}

TEST_F(HelperRun, TheHelperStartsWithNoSignalBlockedOrIgnored) {
  // The helper reads its own signal state and answers ok only when it is clean. (The C
  // library keeps its two internal signals, 32 and 33, ignored in a spawned program until that
  // program's own C library sets them up: those bits are not the caller's.)
  const std::string helper =
      Script(dir_.path(), "signals",
             "read_mask() { sed -n \"s/^$1:\\t//p\" /proc/$$/status; }\n"
             "blk=$(read_mask SigBlk); ign=$(read_mask SigIgn)\n"
             "[ \"$blk\" = 0000000000000000 ] && [ $((0x$ign & ~0x180000000)) = 0 ]"
             " && echo ok || echo \"error: blocked $blk ignored $ign\"\n");
  // As the program's threads are: the ending signals blocked (they go to the give-back
  // thread), and a signal ignored.
  std::string error;
  bool ok = false;
  std::thread([&] {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    sigaction(SIGUSR2, &ignore, &before);
    ok = platform::NetHelperClient(helper).Run({"flush-arp", "vh0"}, &error);
    sigaction(SIGUSR2, &before, nullptr);
  }).join();
  EXPECT_TRUE(ok) << error;
}

}  // namespace

namespace {

// The helper's place is worked out from the running program's own file, symlinks resolved, so a
// link to the program elsewhere still finds the helper installed beside the program itself.
TEST(HelperPlace, FromTheRunningProgramsOwnFolder) {
  const fs::path self = fs::canonical("/proc/self/exe");
  EXPECT_EQ(platform::BesideOwnExecutable("../libexec/tillora/tillora-net-helper"),
            (self.parent_path().parent_path() / "libexec/tillora/tillora-net-helper").string());
  EXPECT_EQ(platform::BesideOwnExecutable("./x/../y"), (self.parent_path() / "y").string());
}

}  // namespace
