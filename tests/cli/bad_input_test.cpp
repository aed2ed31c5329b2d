// Input that cannot be used never reaches a printer: every row of the table ends with exit 2 and
// its message on standard error, and the virtual printer (listening on both ports of the private
// loopback the command points at) records no connection at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tests/support/sim_process.h"

using clitest::RunCli;

namespace {

// One command line that must be refused. It stays an aggregate because the table fills it by
// position: the arguments, the message and, where a row needs it, the standard input.
struct BadInput {
  std::vector<std::string> args;
  // Searched for anywhere in standard error, so a row may give only the piece that identifies its
  // failure.
  std::string message;  // a part of the English message
  // Rows that leave this out run with an empty file as standard input, so a command that reads "-"
  // would meet the end at once.
  std::string input = "";
};

// Joins n copies with single spaces: Repeated("1", 3) gives "1 1 1", and n of 0 gives an empty
// string. The table uses 256 copies to go one past the limit of 255 bytes.
std::string Repeated(const std::string& token, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? " " : "") + token;
  return out;
}

const std::vector<BadInput>& Table() {
  static const std::vector<BadInput> table = {
      {{"--port", "enet:127.0.0.1.5", "--model", "RIR", "cut"}, "Please enter a valid IP address!"},
      {{"--port", "enet:127.0.0.01", "drawer"}, "Please enter a valid IP address!"},
      {{"drawer"}, "Please enter a valid IP address!"},
      {{"print", "hello"}, "Please enter a valid IP address!"},
      {{"--port", "enet:127.0.0.1", "set-ip", "10.1.2.255"},
       "10.1.2.255 cannot be a printer's address"},
      {{"--port", "enet:127.0.0.1", "set-ip", "10.1.2.0"},
       "10.1.2.0 cannot be a printer's address"},
      {{"--port", "enet:127.0.0.1", "set-ip", "224.0.0.7"}, "cannot be a printer's address"},
      {{"--port", "enet:127.0.0.1", "set-ip", "300.1.2.3"}, "Please enter a valid IP address!"},
      {{"set-ip", "10.1.2.3", "--printer", "10.1.2"}, "Please enter a valid IP address!"},
      {{"--port", "enet:127.0.0.1", "set-id", "12:34:56"}, "Please enter a complete ID!"},
      {{"--port", "enet:127.0.0.1", "set-id", "12:34:56:7g"}, "Please enter a complete ID!"},
      {{"--port", "enet:127.0.0.1", "set-id", "12:34:56:78:9a"}, "Please enter a complete ID!"},
      {{"set-id", "12:34:56:78"}, "Please enter a valid IP address!"},
      {{"--port", "enet:127.0.0.1", "print", "hello", "--repeat", "0"},
       "Please enter an integer between 1 and 65565."},
      {{"--port", "enet:127.0.0.1", "print", "hello", "--repeat", "65566"},
       "Please enter an integer between 1 and 65565."},
      {{"--port", "enet:127.0.0.1", "print", "--hex", "1B 4G"},
       "Please enter a correct hexadecimal digit"},
      {{"--port", "enet:127.0.0.1", "print", "-"}, "The text is not usable: UTF-8", "bad \xC0\xAF"},
      {{"--port", "enet:127.0.0.1", "barcode", "EAN13", "1 2 3"},
       "The bar code data does not fit JAN13(EAN13)."},
      {{"--port", "enet:127.0.0.1", "barcode", "CODE39", Repeated("1", 256)},
       "The bar code data must not exceed 255 bytes!"},
      {{"--port", "enet:127.0.0.1", "barcode", "QR", "1"}, "Please choose a bar code!"},
      {{"--port", "enet:127.0.0.1", "barcode", "Empty", "1"}, "Please choose a bar code!"},
      {{"--port", "enet:127.0.0.1", "barcode", "ITF", "1 2", "--height", "256"},
       "Please enter an integer between 0 and 255."},
      {{"--port", "enet:127.0.0.1", "--model", "XYZ", "drawer"}, "Unknown printer model \"XYZ\""},
      {{"--port", "enet:127.0.0.1", "--model", "R", "drawer"}, "Unknown printer model \"R\""},
      {{"--port", "enet:127.0.0.1", "cut"}, "has no cutter"},
      {{"--port", "enet:127.0.0.1", "drawer-mode", "7"}, "Unknown mode \"7\""},
      {{"--port", "com:/dev/tillora-no-such-port", "drawer"},
       "The port /dev/tillora-no-such-port cannot be used: /dev/tillora-no-such-port: No such "
       "file or directory"},
      {{"--port", "com:/dev/null", "drawer"},
       "The port /dev/null cannot be used: /dev/null: a mem"},
      {{"--port", "lpt:/dev/null", "drawer"}, "The port /dev/null cannot be used"},
      {{"--port", "com:/dev/tty", "drawer"}, "/dev/tty: a terminal (tty), not a serial line"},
      {{"--port", "com:/tmp", "drawer"}, "not a character device"},
      {{"--port", "com:COM1:12345", "drawer"}, "Baud rate not offered: \"12345\""},
      {{"--port", "tcp:127.0.0.1", "drawer"}, "The port \"tcp:127.0.0.1\" is not valid."},
      {{"--port", "enet:127.0.0.1", "bt-name", "x"}, "bt-name works over a serial port"},
      {{"--port", "enet:127.0.0.1", "frobnicate"}, "A subcommand is required"},
      {{"--port", "enet:127.0.0.1", "cut", "--bogus"},
       "The following argument was not expected: --bogus"},
      {{"--port", "enet:127.0.0.1", "print"}, "text is required"},
      {{"batch", "-"},
       "Line 2: Please enter a valid IP address!",
       "port,print,cut\nenet:127.0.0.1.1,broken,\nenet:127.0.0.1,,\n"},
      {{"batch", "-"}, "Line 1: Unknown column \"colour\".", "port,colour\nenet:127.0.0.1,red\n"},
      {{"batch", "-"},
       "Line 2: cut: \"perhaps\"",
       "port,model,cut\nenet:127.0.0.1,RIR80,perhaps\n"},
      {{"batch", "-"}, "Line 2: quote not closed", "port,print\nenet:127.0.0.1,\"open\n"},
      {{"batch", "/tillora/no/such/file.csv"}, "Cannot read /tillora/no/such/file.csv"},
  };
  return table;
}

// One virtual printer stays up for the whole table, so its connection record covers every row. The
// last command is a good one, and finding exactly one connection after it shows both that the
// printer was reachable and that no row before it had connected.
TEST(CliBadInput, EveryRowExitsTwoWithItsMessageAndSendsNothing) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim({"--bind", "127.0.0.1"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  for (const BadInput& row : Table()) {
    // The language is fixed because the table holds English messages. It goes in front of the
    // row's own arguments, since those may contain the subcommand.
    std::vector<std::string> args = {"--lang", "en"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const clitest::CliRun run = RunCli(args, row.input);
    // Names the failing row in the test's output. The batch rows that read "-" look alike here,
    // and the wanted message printed below tells them apart.
    std::string shown;
    for (const std::string& a : row.args) shown += a + " ";
    // EXPECT and not ASSERT, so one wrong row does not hide the rows after it. A child ended by a
    // signal gives 128 or more and cannot pass for 2.
    EXPECT_EQ(run.status, 2) << shown << "\n" << run.err;
    EXPECT_NE(run.err.find(row.message), std::string::npos)
        << shown << "\nwanted: " << row.message << "\ngot: " << run.err;
  }
  // Proof that a command that is fine does reach the printer here.
  const clitest::CliRun ok = RunCli({"--port", "enet:127.0.0.1", "drawer"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  // The command can exit before the printer has recorded the end of the connection, so wait for
  // the close before counting and reading.
  ASSERT_TRUE(sim.WaitForClose("9100", 1));
  // A connection made by any row above would raise this count.
  EXPECT_EQ(sim.Connections().size(), 1u);
  // The whole of what arrived: ESC @ (1B 40), then ESC p (1B 70) with its three parameter bytes 00
  // 32 C8.
  EXPECT_EQ(testbytes::ToHex(sim.Received("9100", 1)), "1B401B700032C8");
}

// Uses an ID with the right number of parts but one digit in each. No virtual printer is started,
// because the ID is refused before one is needed.
TEST(CliBadInput, JsonSaysItAndTheMessageFollowsTheLanguage) {
  const clitest::CliRun en =
      RunCli({"--lang", "en", "--json", "--port", "enet:127.0.0.1", "set-id", "1:2:3:4"});
  EXPECT_EQ(en.status, 2);
  // The whole output is compared, so the keys must stay in alphabetical order, elapsed_ms must be
  // exactly 0 and one newline must end the line. A field added to the object has to be added here
  // too.
  EXPECT_EQ(
      en.out,
      "{\"command\":\"set-id\",\"elapsed_ms\":0,\"exit\":2,\"message\":\"Please enter a "
      "complete ID!\",\"messages\":[{\"failure\":true,\"reason\":\"\",\"text\":\"Please enter "
      "a complete ID!\"}],\"ok\":false,\"reason\":\"\"}\n");
  // Without --lang the language comes from the environment. The empty input and prefix are passed
  // only to reach the last parameter.
  const clitest::CliRun zh =
      RunCli({"--port", "enet:127.0.0.1", "set-id", "1:2:3:4"}, "", {}, {"LC_ALL=zh_CN.UTF-8"});
  EXPECT_EQ(zh.status, 2);
  // Compared whole, so nothing but the message may appear on standard error.
  EXPECT_EQ(zh.err, "请输入一个完整的ID !\n");
  // LC_ALL outranks LANG: C in the first gives English although the second asks for Chinese.
  const clitest::CliRun c =
      RunCli({"--port", "enet:127.0.0.1", "set-id", "1:2:3:4"}, "", {}, {"LC_ALL=C", "LANG=zh_CN"});
  EXPECT_EQ(c.err, "Please enter a complete ID!\n");
}

}  // namespace

namespace {

// A shop's computer reached over ssh has no display: the program needs none and links nothing of
// Qt (nor of the window's libraries).
TEST(CliWithoutDisplay, RunsWithoutADisplayAndLinksNoQt) {
  std::string needed;
  // The dynamic section has one NEEDED entry for each shared library the program links directly.
  ASSERT_EQ(testnet::RunProgram({"readelf", "-d", TILLORA_CLI_PATH}, &needed), 0) << needed;
  // Checked first, because output without any entries would let the search for Qt below succeed
  // without proving anything.
  EXPECT_NE(needed.find("NEEDED"), std::string::npos) << needed;
  EXPECT_EQ(needed.find("Qt"), std::string::npos) << needed;
  // RunCli's env parameter can only add variables, so env -u as the prefix takes these three away
  // before it starts the program.
  const clitest::CliRun run =
      RunCli({"--lang", "en", "--help"}, "",
             {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("set-ip"), std::string::npos);
  // Help for one subcommand must work without the address that set-ip needs to run.
  const clitest::CliRun sub = RunCli({"set-ip", "--help"});
  EXPECT_EQ(sub.status, 0);
  EXPECT_NE(sub.out.find("--printer"), std::string::npos) << sub.out;
}

// Only the commands named on the line get a parser; help still knows every command, and each
// command's own help is its own.
TEST(CliWithoutDisplay, HelpNamesEveryCommandAndEachCommandHasItsOwn) {
  const clitest::CliRun all = RunCli({"--lang", "en", "--help"});
  // ASSERT, because the loop below searches this text for every name.
  ASSERT_EQ(all.status, 0) << all.err;
  // Written out by hand: a new command is covered by this test only once its name is added here.
  for (const char* name :
       {"print", "cut", "drawer", "barcode", "test-page", "drawer-mode", "status", "connect-test",
        "set-ip", "set-id", "host", "ports", "bt-name", "bt-password", "bt-ask", "batch"}) {
    SCOPED_TRACE(name);
    // The spaces on both sides make it a whole name: "  drawer " does not match the line for
    // "drawer-mode".
    EXPECT_NE(all.out.find(std::string("  ") + name + " "), std::string::npos) << all.out;
    // Help wins over missing arguments: "print" alone ends with exit 2 in the table above, but
    // with --help it must end with 0.
    const clitest::CliRun own = RunCli({name, "--help"});
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_NE(own.out.find(std::string("tillora-cli ") + name), std::string::npos) << own.out;
  }
}

}  // namespace
