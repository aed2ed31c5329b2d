// The netlink module: found from the running program's own place (in the build tree as
// installed), held exactly while a Netlink or a host adapter lives, and refused with the loader's
// own words, without a crash, when it is missing or not the module this program needs.
#include "platform/netlink_module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/netlink.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tests/support/temp_dir.h"
#include "tillora/hostnet/HostAdapter.h"

namespace {

// Which of these file names the process has mapped now.
std::map<std::string, bool> Mapped(const std::vector<std::string>& names) {
  std::map<std::string, bool> seen;
  // Each name gets an entry up front, so a library that is not mapped shows up as false instead of
  // being absent from the result.
  for (const std::string& n : names) seen[n] = false;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    for (const std::string& n : names) {
      // A match on part of the line, so a file with a version suffix such as libnl-3.so.200 counts
      // as well. The leading slash ties the match to the start of the file name.
      if (line.find("/" + n) != std::string::npos) seen[n] = true;
    }
  }
  return seen;
}

const std::vector<std::string> kLibraries = {"libtillora-netlink.so", "libnl-route-3.so",
                                             "libnl-3.so"};

// Not the opposite of AllMapped: with one of the three libraries mapped, this is true and
// AllMapped is false. Tests use AllMapped to show that the module is held, and a false AnyMapped
// to show that nothing of it stayed behind.
bool AnyMapped() {
  for (const auto& [name, mapped] : Mapped(kLibraries)) {
    if (mapped) return true;
  }
  return false;
}

bool AllMapped() {
  for (const auto& [name, mapped] : Mapped(kLibraries)) {
    if (!mapped) return false;
  }
  return true;
}

class NetlinkModuleTest : public ::testing::Test {
 protected:
  // A skip or fatal failure raised here makes googletest leave out the test body. The tests that
  // run the probe depend on that, because the probe changes addresses on the loopback link.
  void SetUp() override { NETNS_OR_SKIP(); }
};

TEST_F(NetlinkModuleTest, FoundBesideTheTestProgramAsInstalled) {
  const std::string own = platform::NetlinkModule::OwnPath();
  // The expected path is worked out independently of OwnPath: the link to the running program is
  // resolved, its folder is joined with the configured relative path, and any ".." is folded away
  // as text. That needs no file to exist, hence the separate check for a regular file.
  const std::string self = std::filesystem::canonical("/proc/self/exe").parent_path().string();
  EXPECT_EQ(own,
            (std::filesystem::path(self) / TILLORA_NETLINK_MODULE_FROM_PROGRAM).lexically_normal());
  EXPECT_TRUE(std::filesystem::is_regular_file(own)) << own;

  platform::Netlink nl;
  ASSERT_TRUE(nl.ok()) << nl.openError();
  std::vector<platform::NetLinkInfo> links;
  std::string error;
  ASSERT_TRUE(nl.ListLinks(&links, &error)) << error;
  ASSERT_FALSE(links.empty());
  EXPECT_EQ(links[0].name, "lo");
  EXPECT_TRUE(links[0].loopback);
}

TEST_F(NetlinkModuleTest, LibraryHeldExactlyWhileANetlinkLives) {
  // Without a clean start, the later checks could not tell a library loaded by Netlink from one
  // that was there all along.
  ASSERT_FALSE(AnyMapped()) << "the test program links the netlink library itself";
  auto first = std::make_unique<platform::Netlink>();
  ASSERT_TRUE(first->ok()) << first->openError();
  EXPECT_TRUE(AllMapped());
  auto second = std::make_unique<platform::Netlink>();
  ASSERT_TRUE(second->ok()) << second->openError();
  // The one that was opened first goes first, so the library must not be tied to the life of its
  // first user. The ListLinks call below then shows that the second one still works, beyond the
  // files being mapped.
  first.reset();
  EXPECT_TRUE(AllMapped()) << "let go while a second Netlink still needs it";
  std::vector<platform::NetLinkInfo> links;
  std::string error;
  EXPECT_TRUE(second->ListLinks(&links, &error)) << error;
  second.reset();
  EXPECT_FALSE(AnyMapped()) << "still held after the last Netlink went";

  // Opened again on the next use.
  platform::Netlink again;
  EXPECT_TRUE(again.ok()) << again.openError();
  EXPECT_TRUE(AllMapped());
}

TEST_F(NetlinkModuleTest, HostAdapterHoldsTheLibraryOnlyForItsOwnLife) {
  ASSERT_FALSE(AnyMapped());
  {
    tillora::CHostAdapter adapter;
    std::uint32_t address = 0;
    // The mapping is checked only after a real call, so the test does not depend on whether the
    // adapter loads the library when it is built or on first use.
    EXPECT_TRUE(adapter.GetAddress(address));
    EXPECT_TRUE(AllMapped());
  }
  EXPECT_FALSE(AnyMapped()) << "the host adapter left the netlink library behind";
}

// The probe program, copied into a folder laid out as installed, with the module place holding
// what a case puts there.
struct ProbeRun {
  // Call name to its success flag and error words, as parsed from the probe's lines.
  std::map<std::string, std::pair<bool, std::string>> calls;
  std::string output;
  int status = -1;
};

// Lays out dir, runs the probe there and parses what it printed. An empty moduleFrom leaves the
// module's place empty. The same dir may be used again, because each run clears that place first.
ProbeRun RunProbeWith(const testfs::TempDir& dir, const std::string& moduleFrom) {
  const std::filesystem::path bin = dir.path() / "bin";
  std::filesystem::create_directories(bin);
  const std::filesystem::path probe = bin / "netlink-probe";
  // A real copy and not a symbolic link: the module is looked for from the program's resolved
  // location, and a link would resolve back to the build folder.
  std::filesystem::copy_file(NETLINK_PROBE_PATH, probe,
                             std::filesystem::copy_options::overwrite_existing);
  const std::filesystem::path module =
      (bin / TILLORA_NETLINK_MODULE_FROM_PROGRAM).lexically_normal();
  std::filesystem::create_directories(module.parent_path());
  // Needed before the copy below, which does not overwrite, and so that a case without a module
  // does not find the one from the case before. Removing a file that is not there is no error.
  std::filesystem::remove(module);
  if (!moduleFrom.empty()) std::filesystem::copy_file(moduleFrom, module);
  ProbeRun run;
  run.status = testnet::RunProgram({probe.string()}, &run.output);
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    // For "add|1|" the bars are at 3 and 5, which gives the name "add", the flag "1" and empty
    // words. Only the first two bars split the line, so the words may contain more of them. A line
    // with fewer than two is passed over.
    const auto a = line.find('|');
    const auto b = line.find('|', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    run.calls[line.substr(0, a)] = {line.substr(a + 1, b - a - 1) == "1", line.substr(b + 1)};
  }
  return run;
}

// The names the probe prints after "ok", so a call added to or renamed in the probe has to be
// changed here too. "ok" is checked on its own.
const std::vector<std::string> kCalls = {"links",  "addresses",    "add",        "add-plain",
                                         "delete", "delete-plain", "neighbours", "flush"};

TEST_F(NetlinkModuleTest, RelocatedProgramUsesTheModuleOfItsOwnFolder) {
  testfs::TempDir dir("netlink-module");
  ASSERT_FALSE(dir.path().empty());
  const ProbeRun run = RunProbeWith(dir, TILLORA_NETLINK_MODULE_BUILT);
  ASSERT_EQ(run.status, 0) << run.output;
  // Asserted first because at() throws when the name is missing, which would hide the probe's
  // output.
  ASSERT_TRUE(run.calls.count("ok")) << run.output;
  EXPECT_TRUE(run.calls.at("ok").first) << run.output;
  for (const std::string& call : kCalls) {
    ASSERT_TRUE(run.calls.count(call)) << call << "\n" << run.output;
    EXPECT_TRUE(run.calls.at(call).first) << call << ": " << run.calls.at(call).second;
  }
}

TEST_F(NetlinkModuleTest, MissingOrWrongModuleFailsEveryCallWithTheReason) {
  testfs::TempDir dir("netlink-module");
  ASSERT_FALSE(dir.path().empty());
  // Kept outside the module's place, since it is the source that RunProbeWith copies from and that
  // place is cleared on each run.
  const std::string notElf = (dir.path() / "not-elf").string();
  testfs::WriteFile(notElf, "this is no shared object, only text that looks like none\n");
  const std::string module =
      (dir.path() / "bin" / TILLORA_NETLINK_MODULE_FROM_PROGRAM).lexically_normal().string();
  struct Case {
    const char* what;
    std::string file;  // put where the module belongs; empty: nothing there
    // Only the beginning of the expected words. For the text file this is just the path and a
    // colon, as the loader's wording follows it.
    std::string reason;
  };
  // Ordered by how far opening gets: no file, a file the loader refuses, a missing symbol, a null
  // table, a wrong version, a table that is too short. The last four are builds of the stub
  // module.
  const std::vector<Case> cases = {
      {"no module", "", module + ": cannot open shared object file: No such file or directory"},
      {"not a shared object", notElf, module + ": "},
      {"no table", NETLINK_STUB_NO_TABLE,
       module + ": undefined symbol: tillora_netlink_module_ops"},
      {"a function giving no table", NETLINK_STUB_NULL,
       module + ": the module offers no netlink operations"},
      {"another version", NETLINK_STUB_VERSION,
       module + ": netlink operations of version 2, this program needs version 1"},
      {"a short table", NETLINK_STUB_SHORT,
       module + ": its table of netlink operations is shorter than this program needs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProbeRun run = RunProbeWith(dir, c.file);
    // The probe returns 0 even when its calls fail, so any other status means that it crashed or
    // could not be started.
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(run.calls.count("ok")) << run.output;
    const auto& [ok, openError] = run.calls.at("ok");
    EXPECT_FALSE(ok);
    EXPECT_EQ(openError.substr(0, c.reason.size()), c.reason) << openError;
    for (const std::string& call : kCalls) {
      ASSERT_TRUE(run.calls.count(call)) << call << "\n" << run.output;
      EXPECT_FALSE(run.calls.at(call).first) << call;
      // Each call repeats the full open error, so a program that never looks at ok() still gets
      // the real reason.
      EXPECT_EQ(run.calls.at(call).second, openError) << call;
    }
  }
  // The loader's words for a file that is no shared object.
  const ProbeRun text = RunProbeWith(dir, notElf);
  ASSERT_TRUE(text.calls.count("ok"));
  const std::string& words = text.calls.at("ok").second;
  // Either wording is accepted because the text is 57 bytes long, less than the 64 bytes of a
  // 64-bit ELF header, so a loader may object to its length or to its content.
  EXPECT_TRUE(words.find("invalid ELF header") != std::string::npos ||
              words.find("file too short") != std::string::npos)
      << words;
}

// A name without a slash would make dlopen search the system's library folders and possibly load
// some other copy. No fixture is needed, as the path is refused before any netlink use.
TEST(NetlinkModuleAcquire, RefusesARelativePathBeforeTheLoaderSearchesForIt) {
  std::string error;
  EXPECT_EQ(platform::NetlinkModule::AcquireAt("libtillora-netlink.so", &error), nullptr);
  EXPECT_EQ(error, "the netlink module: \"libtillora-netlink.so\" is no absolute path");
  EXPECT_FALSE(AnyMapped());
}

}  // namespace
