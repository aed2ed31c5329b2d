// The commands of tillora-cli that have no window button to compare with byte for byte, against
// real parts: the status read once and watched (the virtual printer's status port on the private
// loopback, its answers changed through its control channel), the Bluetooth module commands over
// the virtual printer's pty, text from standard input, the port listing over a fake sysfs tree.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/fake_usb_tree.h"
#include "tests/support/netns.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_client.h"
#include "tests/support/sim_process.h"
#include "tillora/cli/CliMain.h"
#include "tillora/cli/Interrupt.h"
#include "tillora/resources/InterfaceLanguage.h"

namespace {

using namespace std::chrono_literals;
using clitest::RunCli;

std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(CliStatus, OnceGivesTheSixFlagsAndWatchFollowsEveryChange) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim(
      {"--bind", "127.0.0.1", "--status", "14000000", "--control", "{dir}/ctl"});
  ASSERT_TRUE(sim.ready()) << sim.failure();

  clitest::CliRun once = RunCli({"--lang", "en", "--port", "enet:127.0.0.1", "status"});
  EXPECT_EQ(once.status, 0) << once.err;
  EXPECT_EQ(once.out, "-Paperless -DrawerOpened -MovePaper -CoverOpened -CutPaper -SystemBusy\n");
  once = RunCli({"--json", "status", "--printer", "127.0.0.1"});
  const nlohmann::json j = nlohmann::json::parse(once.out);
  EXPECT_EQ(j["ok"], true);
  EXPECT_EQ(j["flags"]["drawer_opened"], false);
  EXPECT_EQ(j["flags"].size(), 6u);

  clitest::CliProcess watch(
      {"--lang", "en", "--json", "--port", "enet:127.0.0.1", "status", "--watch"});
  const auto lines = [&] { return JsonLines(watch.OutSoFar()); };
  const auto waitLines = [&](std::size_t n) {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (lines().size() < n && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(10ms);
    return lines().size() >= n;
  };
  ASSERT_TRUE(waitLines(1)) << watch.ErrSoFar();
  EXPECT_EQ(lines()[0]["flags"]["drawer_opened"], false);
  // The drawer opens and the cover too: one line with the new flags.
  EXPECT_EQ(testsim::ControlRequest(sim.controlPath(), "status 30 00 00 00"), "ok");
  ASSERT_TRUE(waitLines(2));
  EXPECT_EQ(lines()[1]["flags"]["drawer_opened"], true);
  EXPECT_EQ(lines()[1]["flags"]["cover_opened"], true);
  // The printer stops answering: said once, after a second without an answer.
  EXPECT_EQ(testsim::ControlRequest(sim.controlPath(), "reply-bytes 0"), "ok");
  ASSERT_TRUE(waitLines(3));
  EXPECT_EQ(lines()[2]["message"], "The printer stopped answering.");
  EXPECT_EQ(testsim::ControlRequest(sim.controlPath(), "reply-bytes off"), "ok");
  ASSERT_TRUE(waitLines(4));
  EXPECT_EQ(lines()[3]["message"], "The printer answers again.");
  watch.Signal(SIGINT);
  const clitest::CliRun ended = watch.Wait(5s);
  EXPECT_EQ(ended.status, 130);
  // No line without a change; the last says the watch was interrupted.
  ASSERT_EQ(lines().size(), 5u) << watch.OutSoFar();
  EXPECT_EQ(lines()[4]["command"], "status");
  EXPECT_EQ(lines()[4]["ok"], false);
  EXPECT_EQ(lines()[4]["message"], "Interrupted.");
  EXPECT_EQ(lines()[4]["signal"], "SIGINT");
  EXPECT_EQ(lines()[4]["exit"], 130);
  EXPECT_GE(lines()[4]["elapsed_ms"].get<std::int64_t>(), lines()[3]["elapsed_ms"]);
}

// SIGTERM and SIGHUP end a watch as SIGINT does: its last JSON object, or the line on standard
// error, says so, and the shell sees 128 + the signal.
TEST(CliStatus, WatchEndedByEachSignalSaysSoLast) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim({"--bind", "127.0.0.1", "--status", "14000000"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  const struct {
    int sig;
    bool json;
    const char* name;
  } cases[] = {{SIGTERM, true, "SIGTERM"}, {SIGHUP, true, "SIGHUP"}, {SIGHUP, false, "SIGHUP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.json ? " --json" : ""));
    std::vector<std::string> args = {"--lang",         "en",     "--port",
                                     "enet:127.0.0.1", "status", "--watch"};
    if (c.json) args.insert(args.begin(), "--json");
    clitest::CliProcess watch(args);
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (watch.OutSoFar().find('\n') == std::string::npos &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(10ms);
    ASSERT_NE(watch.OutSoFar().find('\n'), std::string::npos) << watch.ErrSoFar();
    watch.Signal(c.sig);
    const clitest::CliRun ended = watch.Wait(5s);
    EXPECT_EQ(ended.status, 128 + c.sig);
    if (!c.json) {
      EXPECT_EQ(ended.out,
                "-Paperless -DrawerOpened -MovePaper -CoverOpened -CutPaper -SystemBusy\n");
      EXPECT_EQ(ended.err, "Interrupted.: " + std::string(c.name) + "\n");
      continue;
    }
    const std::vector<nlohmann::json> got = JsonLines(ended.out);
    ASSERT_EQ(got.size(), 2u) << ended.out;
    EXPECT_TRUE(got[0].contains("flags"));
    EXPECT_EQ(got[1]["ok"], false);
    EXPECT_EQ(got[1]["message"], "Interrupted.");
    EXPECT_EQ(got[1]["signal"], c.name);
    EXPECT_EQ(got[1]["exit"], 128 + c.sig);
  }
}

// A command that holds no temporary address has its last words written by a handler, made
// before the command began with only the milliseconds left open: they are, byte for byte, the
// object the JSON library writes for the interrupted command (in either language), or its line.
TEST(CliStatus, TheLastWordsOfAHandlerAreTheInterruptedCommandsObject) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim({"--bind", "127.0.0.1", "--status", "14000000"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  using tillora::Language;
  const struct {
    const char* lang;
    Language language;
    bool json;
    int sig;
  } cases[] = {{"en", Language::English, true, SIGINT},
               {"zh", Language::SimplifiedChinese, true, SIGHUP},
               {"zh", Language::SimplifiedChinese, false, SIGTERM}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + (c.json ? " --json " : " ") + strsignal(c.sig));
    std::vector<std::string> args = {"--lang",         c.lang,   "--port",
                                     "enet:127.0.0.1", "status", "--watch"};
    if (c.json) args.insert(args.begin(), "--json");
    clitest::CliProcess watch(args);
    const auto began = std::chrono::steady_clock::now();
    const auto until = began + 5s;
    while (watch.OutSoFar().find('\n') == std::string::npos &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(10ms);
    ASSERT_NE(watch.OutSoFar().find('\n'), std::string::npos) << watch.ErrSoFar();
    std::this_thread::sleep_for(300ms);
    watch.Signal(c.sig);
    const clitest::CliRun ended = watch.Wait(5s);
    const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - began)
                         .count();
    EXPECT_EQ(ended.status, 128 + c.sig);
    tillora::SetCurrentLanguage(c.language);
    if (!c.json) {
      EXPECT_EQ(
          ended.err,
          tillora::cli::LineOf(
              tillora::cli::InterruptedResult(tillora::cli::Verb::Status, c.sig, 0).told.back()) +
              "\n");
      continue;
    }
    const std::string last = ended.out.substr(ended.out.find('\n') + 1);
    const nlohmann::json object = nlohmann::json::parse(last);
    const std::int64_t elapsed = object["elapsed_ms"].get<std::int64_t>();
    EXPECT_GE(elapsed, 300);
    EXPECT_LE(elapsed, ran);
    EXPECT_EQ(
        last,
        tillora::cli::InterruptedJson(tillora::cli::Verb::Status, c.sig, elapsed).dump() + "\n");
  }
  tillora::SetCurrentLanguage(Language::English);
}

// Standard output a full pipe: the watch's first line waits in its write when the signal comes.
// Nobody reading it, the command still ends within its bound, with the signal's status, although
// its last words cannot be written. A reader coming back within the bound gets the whole line and
// then the last words: the signal never cuts into a line.
TEST(CliStatus, ASignalWhileALineWaitsInAFullPipe) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim({"--bind", "127.0.0.1", "--status", "14000000"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  for (const bool readerComesBack : {false, true}) {
    SCOPED_TRACE(readerComesBack ? "the reader comes back" : "nobody reads");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    platform::UniqueFd reader(ends[0]), writer(ends[1]);
    const int flags = fcntl(writer.get(), F_GETFL);
    ASSERT_EQ(fcntl(writer.get(), F_SETFL, flags | O_NONBLOCK), 0);
    const std::string block(4096, 'x');
    std::size_t filled = 0;
    for (ssize_t n; (n = write(writer.get(), block.data(), block.size())) > 0;)
      filled += static_cast<std::size_t>(n);
    ASSERT_EQ(fcntl(writer.get(), F_SETFL, flags), 0);
    const std::string fd = std::to_string(writer.get());
    clitest::CliProcess watch(
        {"--lang", "en", "--json", "--port", "enet:127.0.0.1", "status", "--watch"}, "",
        {"sh", "-c", "exec \"$@\" >&" + fd, "sh"});
    ASSERT_TRUE(watch.started());
    writer.reset();  // the command's copy is the pipe's only writer now
    // Time to connect, read the first status and block in writing it.
    std::this_thread::sleep_for(700ms);
    watch.Signal(SIGTERM);
    const auto sent = std::chrono::steady_clock::now();
    std::string got;
    if (readerComesBack) {
      std::this_thread::sleep_for(200ms);
      char buffer[8192];
      for (ssize_t n; (n = read(reader.get(), buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    }
    const clitest::CliRun ended = watch.Wait(5s);
    EXPECT_EQ(ended.status, 128 + SIGTERM) << ended.err;
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 3s);
    if (!readerComesBack) continue;
    ASSERT_GE(got.size(), filled);
    EXPECT_EQ(got.find_first_not_of('x'), filled);
    const std::vector<nlohmann::json> lines = JsonLines(got.substr(filled));
    ASSERT_EQ(lines.size(), 2u) << got.substr(filled);
    EXPECT_EQ(lines[0]["flags"]["drawer_opened"], false);
    EXPECT_EQ(lines[1]["message"], "Interrupted.");
    EXPECT_EQ(lines[1]["signal"], "SIGTERM");
  }
}

TEST(CliStatus, APrinterThatCannotBeReachedIsTheMonitorsFailureWithTheReason) {
  NETNS_OR_SKIP();
  const clitest::CliRun run = RunCli({"--lang", "en", "--port", "enet:127.0.0.1", "status"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Get data failed!: connect: Connection refused\n");
}

TEST(CliModule, NamePasswordAndQueryReachTheModuleOverThePty) {
  testsim::SimProcess sim({"--pty", "--refuse"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  const std::string port = "com:" + sim.ptyPath() + ":38400";
  clitest::CliRun run = RunCli({"--lang", "en", "--port", port, "bt-name", "Counter-0"});
  EXPECT_EQ(run.status, 0) << run.err;
  run = RunCli({"--lang", "en", "--port", port, "bt-password", "1230"});
  EXPECT_EQ(run.status, 0) << run.err;
  run = RunCli({"--lang", "en", "--port", port, "bt-ask"});
  // The virtual printer does not know the query.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "The Bluetooth module did not answer within 1 second.\n");
  const std::string want =
      "1F1108"
      "09"
      "436F756E7465722D30"
      "1F1109"
      "04"
      "31323330"
      "1F110A";
  EXPECT_TRUE(sim.WaitUntil([&](const testsim::SimProcess& s) {
    return testbytes::ToHex(s.Received("pty", 0)).size() >= want.size();
  }));
  EXPECT_EQ(testbytes::ToHex(sim.Received("pty", 0)), want);
  EXPECT_TRUE(sim.WaitFor([](const testsim::SimEvent& l) {
    return l.kind == "line" && l.Get("baud") == "38400" && l.Get("crtscts") == "1";
  }));
  // A name longer than the length byte counts: nothing opened.
  run = RunCli({"--lang", "en", "--port", port, "bt-name", std::string(256, 'n')});
  EXPECT_EQ(run.status, 2) << run.err;
}

TEST(CliPrint, TextFromStandardInputAndTheConnectionTest) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  clitest::CliRun run =
      RunCli({"--lang", "en", "--port", "enet:127.0.0.1", "print", "-"}, "line 1\r\nline 2");
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(sim.WaitForClose("9100", 1));
  EXPECT_EQ(testbytes::ToHex(sim.Received("9100", 1)), "1B406C696E6520310D0A6C696E6520320A");
  run = RunCli({"--lang", "en", "--json", "--port", "enet:127.0.0.1", "connect-test"});
  EXPECT_EQ(nlohmann::json::parse(run.out)["command"], "connect-test");
  EXPECT_EQ(run.status, 0) << run.out;
}

int Cli(std::vector<std::string> args, std::string& out) {
  args.insert(args.begin(), "tillora-cli");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in;
  std::ostringstream o, e;
  const int rc = tillora::cli::CliMain(static_cast<int>(argv.size()), argv.data(), in, o, e);
  out = o.str();
  return rc;
}

TEST(CliPorts, OnlySerialLinesWithADevicePrinterPortsAndUsbPrinters) {
  namespace fs = std::filesystem;
  const testpty::PtyPair serial = testpty::OpenPty(), parallel = testpty::OpenPty(),
                         usb = testpty::OpenPty(), console = testpty::OpenPty();
  ASSERT_TRUE(serial.master.valid() && parallel.master.valid() && usb.master.valid() &&
              console.master.valid());
  testusb::FakeUsbTree tree;
  tree.Add({.name = "1-1", .printer = "lp0", .nodeTarget = usb.slavePath});
  // ttyS0 with a UART behind it, ttyS1 registered by the driver without one, a virtual console
  // and the console without a device behind them.
  for (const char* name : {"ttyS0", "ttyS1"}) {
    fs::create_directories(tree.sys() / "class/tty" / name / "device");
    fs::create_symlink(serial.slavePath, tree.dev() / name);
  }
  testfs::WriteFile(tree.sys() / "class/tty/ttyS0/type", "4\n");
  testfs::WriteFile(tree.sys() / "class/tty/ttyS1/type", "0\n");
  for (const char* name : {"tty1", "console"}) {
    fs::create_directories(tree.sys() / "class/tty" / name);
    fs::create_symlink(console.slavePath, tree.dev() / name);
  }
  fs::create_directories(tree.sys() / "class/printer/lp0");
  fs::create_symlink(parallel.slavePath, tree.dev() / "lp0");
  tree.SetCharDeviceClass(parallel.slavePath, "printer", "lp0");

  // The open pseudo-terminals as devpts holds them, beside its multiplexer and a file that is no
  // terminal at all.
  const testpty::PtyPair pty2 = testpty::OpenPty(), pty10 = testpty::OpenPty();
  ASSERT_TRUE(pty2.master.valid() && pty10.master.valid());
  fs::create_directories(tree.dev() / "pts");
  fs::create_symlink(pty10.slavePath, tree.dev() / "pts/10");
  fs::create_symlink(pty2.slavePath, tree.dev() / "pts/2");
  fs::create_symlink("/dev/ptmx", tree.dev() / "pts/ptmx");
  testfs::WriteFile(tree.dev() / "pts/5", "not a terminal");

  std::string out;
  ASSERT_EQ(Cli({"--json", "ports"}, out), 0);
  const nlohmann::json data = nlohmann::json::parse(out)["data"];
  ASSERT_EQ(data.size(), 5u) << data.dump();
  EXPECT_EQ(data[0]["port"], "com:COM1");
  EXPECT_EQ(data[0]["node"], (tree.dev() / "ttyS0").string());
  EXPECT_EQ(data[1]["kind"], "pty");
  EXPECT_EQ(data[1]["port"], "com:" + (tree.dev() / "pts/2").string());
  EXPECT_EQ(data[2]["kind"], "pty");
  EXPECT_EQ(data[2]["node"], (tree.dev() / "pts/10").string());
  EXPECT_EQ(data[3]["port"], "lpt:LPT1");
  EXPECT_EQ(data[4]["port"], "usb");
  EXPECT_EQ(data[4]["node"], (tree.dev() / "usb/lp0").string());
  EXPECT_FALSE(data[0]["group"].get<std::string>().empty());
  EXPECT_EQ(data[0]["may_open"], true);
  struct stat st {};
  ASSERT_EQ(stat(pty2.slavePath.c_str(), &st), 0);
  const group* owner = getgrgid(st.st_gid);
  EXPECT_EQ(data[1]["group"], owner ? owner->gr_name : std::to_string(st.st_gid));

  ASSERT_EQ(Cli({"--lang", "en", "ports"}, out), 0);
  EXPECT_NE(
      out.find("com:" + (tree.dev() / "pts/2").string() + "\t" + (tree.dev() / "pts/2").string() +
               "\tgroup " + data[1]["group"].get<std::string>() + "\tpseudo-terminal\n"),
      std::string::npos)
      << out;
}

// The computer's own devpts: a pty this test opens is listed by its node while it is open, and
// gone once closed; ptmx never is.
TEST(CliPorts, ThisComputersOpenPseudoTerminals) {
  testpty::PtyPair pty = testpty::OpenPty();
  ASSERT_TRUE(pty.master.valid());
  const std::string node = pty.slavePath;
  const auto listed = [&] {
    const clitest::CliRun run = RunCli({"--json", "ports"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<nlohmann::json> mine;
    const nlohmann::json all = nlohmann::json::parse(run.out);
    for (const nlohmann::json& e : all["data"]) {
      EXPECT_NE(e["node"], "/dev/pts/ptmx");
      if (e["node"] == node) mine.push_back(e);
    }
    return mine;
  };
  const std::vector<nlohmann::json> open = listed();
  ASSERT_EQ(open.size(), 1u) << node;
  EXPECT_EQ(open[0]["kind"], "pty");
  EXPECT_EQ(open[0]["port"], "com:" + node);
  struct stat st {};
  ASSERT_EQ(stat(node.c_str(), &st), 0);
  const group* owner = getgrgid(st.st_gid);
  EXPECT_EQ(open[0]["group"], owner ? owner->gr_name : std::to_string(st.st_gid));
  EXPECT_EQ(open[0]["may_open"], true);
  pty.master.reset();
  EXPECT_TRUE(listed().empty()) << "a closed pty is no port";
}

}  // namespace
