// The procedures run without a window: the sequence a recording report is told (messages with
// their reasons, busy, the opened link, a printer's new address) and the outcome a front-end
// takes its exit code from. The printer is the virtual printer in a private network namespace;
// the IP reset runs over the recording computer side and link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/netconfig_handlers/recording_parts.h"
#include "tests/support/bytes.h"
#include "tests/support/fd_read.h"
#include "tests/support/netns.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_process.h"
#include "tillora/commands/Commands.h"
#include "tillora/hostnet/HostAdapter.h"
#include "tillora/links/NetLink.h"
#include "tillora/links/PortLink.h"
#include "tillora/links/UsbLink.h"
#include "tillora/netconfig/Procedures.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/status/StatusRead.h"

using namespace tillora;

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::uint32_t kLoopback = 0x7F000001;

// Everything the report is told, one line each.
class RecordingReport : public Report {
 public:
  void Tell(const Message& m) override {
    lines.push_back("tell " + m.ShownTitle() + "|" + m.ShownText());
    messages.push_back(m);
  }
  void Busy(bool busy) override { lines.push_back(busy ? "busy" : "idle"); }
  void LinkOpened() override { lines.push_back("opened"); }
  void PrinterAddressChanged(std::uint32_t a) override {
    lines.push_back("address " + testnet::Dotted(a));
  }
  std::vector<std::string> lines;
  std::vector<Message> messages;
};

class ProcedureReport : public ::testing::Test {
 protected:
  void SetUp() override { SetCurrentLanguage(Language::English); }
  void TearDown() override { SetCurrentLanguage(Language::SimplifiedChinese); }
  PortRequest Enet(std::uint32_t address) {
    PortRequest r;
    r.port.kind = PortKind::Enet;
    r.port.address = address;
    return r;
  }
  RecordingReport report;
  platform::VirtualClock clock;
  CUsbLink kept;
  CommandSide side{kept, clock};
};

// The window's box shows the words only; the reason the kernel gave travels with them.
TEST_F(ProcedureReport, RefusedConnectionIsToldWithTheKernelsReason) {
  NETNS_OR_SKIP();  // nothing listens on 127.0.0.1:9100 in the private namespace
  EXPECT_EQ(Cut({.port = Enet(kLoopback)}, report, side), Outcome::Failed);
  ASSERT_EQ(report.messages.size(), 1u);
  EXPECT_EQ(report.lines.at(0),
            "tell Error|Connect failed!Please make sure the ip address is correct!");
  EXPECT_EQ(report.messages[0].severity, Severity::Error);
  EXPECT_THAT(report.messages[0].reason, HasSubstr("Connection refused"));

  RecordingReport test;
  CHostAdapter host;
  CNetLink link(clock);
  EXPECT_EQ(TestConnection({.printer = kLoopback, .printerBlank = false}, test, host, link),
            Outcome::Failed);
  ASSERT_EQ(test.messages.size(), 1u);
  EXPECT_THAT(test.messages[0].reason, HasSubstr("Connection refused"));

  // The window's test page is silent when it cannot be sent; a front-end may ask to be told.
  RecordingReport silent, told;
  EXPECT_EQ(PrintTestPage({.port = Enet(kLoopback), .tellNotOpened = false}, silent, side),
            Outcome::Failed);
  EXPECT_TRUE(silent.lines.empty());
  EXPECT_EQ(PrintTestPage({.port = Enet(kLoopback), .tellNotOpened = true}, told, side),
            Outcome::Failed);
  ASSERT_EQ(told.messages.size(), 1u);
  EXPECT_THAT(told.messages[0].reason, HasSubstr("Connection refused"));

  RecordingReport status;
  std::optional<StatusFlags> flags;
  EXPECT_EQ(ReadStatus({.printer = kLoopback}, status, clock, flags), Outcome::Failed);
  EXPECT_FALSE(flags);
  ASSERT_EQ(status.messages.size(), 1u);
  EXPECT_THAT(status.messages[0].reason, HasSubstr("Connection refused"));
}

// A port that does not exist and one another program holds: the same words for the person, each
// with its own reason, and the drawer's time taken after the port was given up.
TEST_F(ProcedureReport, PortsThatDoNotOpenAreToldWithTheirOwnReasons) {
  auto pty = testpty::OpenPty();
  ASSERT_TRUE(pty.master.valid());
  CPortLink holder;  // another program has the port
  ASSERT_TRUE(holder.Open(pty.slavePath, CPortLink::kComKinds));
  struct Case {
    std::string name;
    const char* reason;
  };
  for (const Case& c : {Case{"/dev/tillora-no-such-port", "No such file or directory"},
                        Case{pty.slavePath, "in use by another program"}}) {
    SCOPED_TRACE(c.name);
    RecordingReport told;
    platform::VirtualClock waits;
    PortRequest com;
    com.port.kind = PortKind::Com;
    com.port.comName = c.name;
    com.port.baudRate = 9600;
    EXPECT_EQ(KickDrawer({.port = com}, told, {kept, waits}), Outcome::Failed);
    EXPECT_THAT(told.lines, ElementsAre("busy", "tell Error|Connect failed!", "idle"));
    EXPECT_THAT(told.messages.at(0).reason, HasSubstr(c.reason));
    EXPECT_THAT(waits.sleeps(), ElementsAre(300u));
  }
  // Nothing reached the held port.
  EXPECT_TRUE(testio::ReadUntilQuiet(pty.master.get(), 1, 100).empty());
}

// A whole text print with no window: the link opens, the jobs go out, nothing is told.
TEST_F(ProcedureReport, TextPrintRunsWithoutAWindowAndTellsNothingWhenItWorks) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  const TextPrintRequest request{
      .port = Enet(kLoopback), .content = "41", .hex = true, .repeat = 2};
  EXPECT_EQ(PrintText(request, report, side), Outcome::Done);
  EXPECT_THAT(report.lines, ElementsAre("opened"));
  ASSERT_TRUE(sim.WaitForClose("9100", 1));
  EXPECT_EQ(testbytes::ToHex(sim.Received("9100", 1)), "1B40410A1B40410A");
  EXPECT_THAT(clock.sleeps(), ElementsAre(10u, 10u, 100u));

  // A blank content on the network ends the print once connected: bad input, zero bytes.
  RecordingReport blank;
  EXPECT_EQ(
      PrintText({.port = Enet(kLoopback), .content = "", .hex = false, .repeat = 1}, blank, side),
      Outcome::BadInput);
  EXPECT_THAT(blank.lines, ElementsAre("opened", "tell PROMPT|Please enter the content printed!"));
  EXPECT_EQ(blank.messages.at(0).severity, Severity::Warning);
  ASSERT_TRUE(sim.WaitForClose("9100", 2));
  EXPECT_TRUE(sim.Received("9100", 2).empty());
}

// The IP reset over the recording computer side: busy from the first change to the end, the new
// address before the success, the link's reason with a failure, and no busy without the right.
TEST_F(ProcedureReport, IpResetTellsBusyTheNewAddressAndItsOutcome) {
  nctest::Events events;
  nctest::RecordingHost host(events);
  nctest::RecordingLink link(events);
  SetIpRequest request;
  request.model = "VUV58 Adireru";
  request.printer = testnet::Addr(10, 1, 2, 40);
  request.printerBlank = false;
  request.newAddress = testnet::Addr(10, 1, 2, 41);
  request.newBlank = false;

  link.answering = {"10.1.2.40:4000", "10.1.2.41:4000"};
  EXPECT_EQ(ResetPrinterIp(request, report, host, link, clock), Outcome::Done);
  EXPECT_THAT(report.lines, ElementsAre("busy", "address 10.1.2.41",
                                        "tell SUCCESS|Reset IP successfully!", "idle"));

  RecordingReport unreachable;
  link.answering.clear();
  EXPECT_EQ(ResetPrinterIp(request, unreachable, host, link, clock), Outcome::Failed);
  EXPECT_THAT(unreachable.lines,
              ElementsAre("busy",
                          "tell Error|Connect failed!Make sure the printer's IP and type is "
                          "correct!",
                          "idle"));
  EXPECT_EQ(unreachable.messages.at(0).reason, "Connection refused");

  // A front-end that decides at the end keeps what it was told.
  CollectedReport kept;
  link.answering = {"10.1.2.40:4000", "10.1.2.41:4000"};
  EXPECT_EQ(ResetPrinterIp(request, kept, host, link, clock), Outcome::Done);
  EXPECT_EQ(kept.printerAddress, testnet::Addr(10, 1, 2, 41));
  EXPECT_THAT(kept.busyChanges, ElementsAre(true, false));
  ASSERT_EQ(kept.messages.size(), 1u);
  EXPECT_EQ(kept.messages[0].severity, Severity::Information);

  CollectedReport noRight;
  host.mayChange = false;
  EXPECT_EQ(ResetPrinterIp(request, noRight, host, link, clock), Outcome::NoRight);
  EXPECT_TRUE(noRight.busyChanges.empty());
  EXPECT_EQ(noRight.printerAddress, 0u);
  ASSERT_EQ(noRight.messages.size(), 1u);
  EXPECT_THAT(noRight.messages[0].ShownText(), HasSubstr("CAP_NET_ADMIN"));
}

}  // namespace
