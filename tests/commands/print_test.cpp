// The Print button through the real main window: the job's bytes for text and hexadecimal
// content, the repeats and their pauses, every message, and the USB link the window keeps.
#include <signal.h>

#include <chrono>
#include <iostream>

#include "tests/commands/deliver_fixture.h"
#include "tests/support/netns.h"
#include "tests/support/temp_dir.h"
#include "tillora/links/PortLink.h"

using namespace tillora;

namespace {

using namespace cmdtest;

struct JobCase {
  const char* content;  // as the edit holds it
  bool hex;
  const char* jobHex;
};

TEST(Print, JobIsInitBodyLineFeedForTextAndHexContent) {
  const JobCase cases[] = {
      {"Hello", false, "1B4048656C6C6F0A"},
      {"AB\r\nCD", false,
       "1B404142"
       "0D0A"
       "43440A"},
      {"中文", false, "1B40D6D0CEC40A"},  // the printer speaks GBK
      {"", false, "1B400A"},              // no prompt off the network: the bare job goes out
      {"1b 40 0A", true, "1B401B400A0A"},
      {"4a4B", true, "1B404B0A"},
      {"4a 4B", true, "1B404A4B0A"},
      {"   41   42   ", true, "1B4041420A"},
      {"123", true, "1B40230A"},
      {"A", true, "1B400A0A"},
      {"41\r\n42\r\n", true, "1B4041420A"},
      {" \r\n  \r\n ", true, "1B400A"},
      {"00 41", true, "1B4000410A"},
      {"hello", true, "1B40580A"},  // text typed before HEX was ticked still parses
  };
  for (const JobCase& c : cases) {
    SCOPED_TRACE(c.content);
    Pty pty;
    ASSERT_TRUE(pty.ok());
    ScopedVirtualClock clock;
    dk::ScopedRecorder boxes;
    MainWindow w;
    w.dlg.m_portKind = PortKind::Com;
    w.dlg.m_comName = pty.path();
    w.SetContent(c.content, c.hex);

    w.dlg.OnPrint();

    const std::string want = c.jobHex;
    EXPECT_EQ(ToHex(pty.Read(want.size() / 2 + 1, 200)), want);
    EXPECT_TRUE(boxes.records().empty());
  }
}

TEST(Print, ZeroBytesGoOutWholeOnEveryPortKind) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim(SimOnLoopback());
  ASSERT_TRUE(sim.ready()) << sim.failure();
  for (PortKind kind : {PortKind::Enet, PortKind::Com, PortKind::Lpt, PortKind::Usb}) {
    SCOPED_TRACE(PortKindName(kind));
    PtyPrinter printer;
    ASSERT_TRUE(printer.ok());
    const Pty& pty = printer.pty;
    ScopedVirtualClock clock;
    dk::ScopedRecorder boxes;
    MainWindow w;
    printer.Attach(w, kind);
    w.SetPrinterAddress(kLoopback);
    w.SetContent("00 41 00", true);

    w.dlg.OnPrint();

    if (kind == PortKind::Enet) {
      ASSERT_TRUE(sim.WaitForClose("9100", 1));
      EXPECT_EQ(ToHex(sim.Received("9100", 1)), "1B400041000A");
    } else {
      EXPECT_EQ(ToHex(pty.Read(7, 200)), "1B400041000A");
    }
    EXPECT_TRUE(boxes.records().empty());
    EXPECT_EQ(clock.sleeps(), (std::vector<unsigned>{10, 100}));
  }
}

TEST(Print, RepeatsOnComPauseAfterEachJobAndBeforeTheClose) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  ScopedVirtualClock clock;
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Com;
  w.dlg.m_comName = pty.path();
  w.dlg.m_baudRate = 38400;
  w.SetContent("Hello");
  w.SetRepeat("3");
  std::vector<std::size_t> bytesAtSleep;
  std::vector<bool> openAtSleep;
  Bytes arrived;
  clock.clock().onSleep = [&](unsigned) {
    Bytes now = pty.Read(8, 200);  // one job per pause
    arrived.insert(arrived.end(), now.begin(), now.end());
    bytesAtSleep.push_back(arrived.size());
    openAtSleep.push_back(HoldsOpen(pty.path()));
  };

  w.dlg.OnPrint();

  EXPECT_EQ(clock.sleeps(), (std::vector<unsigned>{10, 10, 10, 100}));
  EXPECT_EQ(bytesAtSleep, (std::vector<std::size_t>{8, 16, 24, 24}));
  EXPECT_EQ(ToHex(arrived), "1B4048656C6C6F0A1B4048656C6C6F0A1B4048656C6C6F0A");
  EXPECT_EQ(openAtSleep, (std::vector<bool>{true, true, true, true}));  // closed after the 100 ms
  EXPECT_FALSE(HoldsOpen(pty.path()));
  EXPECT_TRUE(boxes.records().empty());
  ExpectLine8N1(pty, B38400);
}

TEST(Print, RepeatsOnEnetGoOverOneConnectionClosedBeforeTheLastPause) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim(SimOnLoopback());
  ASSERT_TRUE(sim.ready()) << sim.failure();
  ScopedVirtualClock clock;
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Enet;
  w.SetPrinterAddress(kLoopback);
  w.SetContent("AB");
  w.SetRepeat("3");
  bool closedAtLastPause = false;
  clock.clock().onSleep = [&](unsigned ms) {
    if (ms == 100) closedAtLastPause = sim.WaitForClose("9100", 1);
  };

  w.dlg.OnPrint();

  EXPECT_EQ(clock.sleeps(), (std::vector<unsigned>{10, 10, 10, 100}));
  EXPECT_TRUE(closedAtLastPause);
  EXPECT_EQ(ToHex(sim.Received("9100", 1)), "1B4041420A1B4041420A1B4041420A");
  EXPECT_EQ(sim.Connections("9100").size(), 1u);
  EXPECT_TRUE(boxes.records().empty());
}

TEST(Print, RepeatsOnUsbPauseLikeTheOtherPorts) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  testusb::FakeUsbTree usb;
  usb.Add(UsbPrinter("1-1", pty.path()));
  ScopedVirtualClock clock;
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Usb;
  w.SetContent("41", true);
  w.SetRepeat("2");

  w.dlg.OnPrint();

  EXPECT_EQ(ToHex(pty.Read(9, 200)), "1B40410A1B40410A");
  EXPECT_EQ(clock.sleeps(), (std::vector<unsigned>{10, 10, 100}));
  EXPECT_TRUE(boxes.records().empty());
}

// A repeat count that the range check rejected drives no print loop on any port: 99999999999 is
// taken as the largest 32-bit number, and a loop over it would hold the window for months.
TEST(Print, RepeatCountOutOfRangeIsReportedAndNothingIsSent) {
  for (PortKind kind : {PortKind::Com, PortKind::Lpt, PortKind::Usb}) {
    for (const char* repeat : {"0", "-7", "65566", "99999999999"}) {
      SCOPED_TRACE(std::string(repeat) + " on port kind " + PortKindName(kind));
      PtyPrinter printer;
      ASSERT_TRUE(printer.ok());
      ScopedVirtualClock clock;
      // A window stuck in a long loop is freed: the printer goes away and the next write fails.
      clock.clock().onSleep = [&](unsigned) {
        if (clock.sleeps().size() == 20) printer.pty.CloseMaster();
      };
      dk::ScopedRecorder boxes;
      MainWindow w;
      printer.Attach(w, kind);
      w.SetRepeat(repeat);

      w.dlg.OnPrint();

      ASSERT_GE(boxes.records().size(), 1u);
      // The data exchange's range message, and nothing after it.
      EXPECT_NE(boxes.records()[0].text.find("65565"), std::string::npos);
      EXPECT_EQ(boxes.records().size(), 1u) << boxes.records().back().text;
      ASSERT_LT(clock.sleeps().size(), 20u) << "a print loop ran";
      EXPECT_TRUE(printer.pty.Drain().empty());
      EXPECT_EQ(clock.sleeps(), std::vector<unsigned>{100});  // opened, nothing sent, closed
    }
  }
}

// Every message of the Print button, in both languages.
struct PrintFailure {
  const char* name;
  PortKind kind;
  std::function<void(MainWindow&)> setUp;
  Message chinese;
  Message english;
};

const Message kConnectFailedZh{"Error", "连接失败!", dk::Icon::Stop};
const Message kConnectFailedEn{"Error", "Connect failed!", dk::Icon::Stop};
const Message kSendFailedZh{"Error", "发送数据失败!", dk::Icon::Stop};
const Message kSendFailedEn{"Error", "Send datas failed!", dk::Icon::Stop};

std::vector<PrintFailure> PrintFailures() {
  const Message addressZh{"WARNING", "请输入一个有效IP地址!", dk::Icon::Exclamation};
  const Message addressEn{"WARNING", "Please enter a valid IP address!", dk::Icon::Exclamation};
  return {
      {"Enet, blank address", PortKind::Enet, [](MainWindow& w) { w.ClearPrinterAddress(); },
       addressZh, addressEn},
      {"Enet, 0.0.0.0", PortKind::Enet, [](MainWindow& w) { w.SetPrinterAddress(0); }, addressZh,
       addressEn},
      {"Enet, refused",
       PortKind::Enet,
       [](MainWindow& w) { w.SetPrinterAddress(kLoopback); },
       {"Error", "连接失败,请检查IP是否正确!", dk::Icon::Stop},
       {"Error", "Connect failed!", dk::Icon::Stop}},
      {"COM, no such port", PortKind::Com, [](MainWindow& w) { w.dlg.m_comName = "COM99"; },
       kConnectFailedZh, kConnectFailedEn},
      {"COM, no serial line", PortKind::Com, [](MainWindow& w) { w.dlg.m_comName = "/dev/null"; },
       kConnectFailedZh, kConnectFailedEn},
      {"LPT, no such port", PortKind::Lpt, [](MainWindow& w) { w.dlg.m_lptName = "LPT9"; },
       kConnectFailedZh, kConnectFailedEn},
      {"USB, no printer", PortKind::Usb, [](MainWindow&) {}, kConnectFailedZh, kConnectFailedEn},
      // /dev/full (filed as a printer in the fake tree) takes the open and refuses every write.
      {"LPT, write fails", PortKind::Lpt, [](MainWindow& w) { w.dlg.m_lptName = "/dev/full"; },
       kSendFailedZh, kSendFailedEn},
  };
}

TEST(Print, FailuresShowTheirMessageInBothLanguagesAndSkipTheLastPause) {
  NETNS_OR_SKIP();  // nothing listens on the private loopback
  for (const PrintFailure& c : PrintFailures()) {
    for (std::uint8_t language : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (language ? ", English" : ", Chinese"));
      testusb::FakeUsbTree usb;
      // /dev/full filed as a parallel printer: the LPT open takes it, every write fails.
      usb.SetCharDeviceClass("/dev/full", "printer", "lp9");
      LanguageScope lang(language);
      ScopedVirtualClock clock;
      dk::ScopedRecorder boxes;
      MainWindow w;
      w.dlg.m_portKind = c.kind;
      w.SetContent("Hello");
      c.setUp(w);

      w.dlg.OnPrint();

      ExpectOneMessage(boxes.records(), language ? c.english : c.chinese);
      EXPECT_TRUE(clock.sleeps().empty());
    }
  }
}

TEST(Print, EmptyContentOnEnetConnectsThenPromptsAndSendsNothing) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim(SimOnLoopback());
  ASSERT_TRUE(sim.ready()) << sim.failure();
  for (std::uint8_t language : {0, 1}) {
    SCOPED_TRACE(language);
    LanguageScope lang(language);
    ScopedVirtualClock clock;
    dk::ScopedRecorder boxes;
    MainWindow w;
    w.dlg.m_portKind = PortKind::Enet;
    w.SetPrinterAddress(kLoopback);
    w.SetContent("");

    w.dlg.OnPrint();

    ExpectOneMessage(
        boxes.records(),
        language ? Message{"PROMPT", "Please enter the content printed!", dk::Icon::Exclamation}
                 : Message{"提示", "请输入要打印的内容!", dk::Icon::Exclamation});
    const int conn = language + 1;
    ASSERT_TRUE(sim.WaitForClose("9100", conn));  // connected, then closed without a byte
    EXPECT_TRUE(sim.Received("9100", conn).empty());
    EXPECT_TRUE(clock.sleeps().empty());
  }
}

TEST(Print, ZeroAddressIsRefusedWithoutConnecting) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim(SimOnLoopback());
  ASSERT_TRUE(sim.ready()) << sim.failure();
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Enet;
  w.SetPrinterAddress(0);  // 0.0.0.0 typed in full

  w.dlg.OnPrint();

  ASSERT_EQ(boxes.records().size(), 1u);
  EXPECT_EQ(boxes.records()[0].title, "WARNING");
  EXPECT_FALSE(
      sim.WaitUntil([](const testsim::SimProcess& s) { return !s.Events("accept").empty(); },
                    std::chrono::milliseconds(200)));
}

TEST(Print, FailedWriteStopsTheRemainingRepeats) {
  // COM: the far side goes away after the first job.
  {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    ScopedVirtualClock clock;
    dk::ScopedRecorder boxes;
    MainWindow w;
    w.dlg.m_portKind = PortKind::Com;
    w.dlg.m_comName = pty.path();
    w.SetContent("Hello");
    w.SetRepeat("5");
    Bytes first;
    clock.clock().onSleep = [&](unsigned) {
      if (first.empty()) first = pty.Read(8, 200);
      pty.CloseMaster();
    };

    w.dlg.OnPrint();

    EXPECT_EQ(ToHex(first), "1B4048656C6C6F0A");
    ExpectOneMessage(boxes.records(), kSendFailedZh);
    EXPECT_EQ(clock.sleeps(), std::vector<unsigned>{10});  // one job, then the failure
  }
  // USB: the node takes the open and refuses the write.
  {
    testusb::FakeUsbTree usb;
    usb.Add(UsbPrinter("1-1", "/dev/full"));
    ScopedVirtualClock clock;
    dk::ScopedRecorder boxes;
    MainWindow w;
    w.dlg.m_portKind = PortKind::Usb;
    w.SetRepeat("3");

    w.dlg.OnPrint();

    ExpectOneMessage(boxes.records(), kSendFailedZh);
    EXPECT_TRUE(clock.sleeps().empty());
  }
}

TEST(Print, PrinterHangingUpDuringALongRunDoesNotEndTheProgram) {
  NETNS_OR_SKIP();
  testsim::SimProcess sim(SimOnLoopback({"--close-after", "100"}));
  ASSERT_TRUE(sim.ready()) << sim.failure();
  // The default action of SIGPIPE ends the process: it must stay in force for this test to mean
  // anything.
  struct sigaction current {};
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
  ASSERT_EQ(current.sa_handler, SIG_DFL);
  ScopedVirtualClock clock;
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Enet;
  w.SetPrinterAddress(kLoopback);
  w.SetContent("Hello");
  w.SetRepeat("65565");
  bool hungUp = false;
  clock.clock().onSleep = [&](unsigned) {
    // The 13th job (104 bytes) passes the printer's 100: it hangs up then. Wait for that once,
    // so that the remaining sends meet a closed connection; a send can fail no earlier.
    if (clock.sleeps().size() == 13) hungUp = sim.WaitForClose("9100", 1);
  };

  w.dlg.OnPrint();

  EXPECT_TRUE(hungUp);
  // The first send that meets the closed connection ends the print with the send failure: the
  // remaining repeats are not made, and there is no final pause.
  EXPECT_GE(clock.sleeps().size(), 13u);
  EXPECT_LT(clock.sleeps().size(), 100u);
  EXPECT_EQ(clock.sleeps().back(), 10u);
  const auto conn = sim.Connection("9100", 1);
  ASSERT_TRUE(conn);
  EXPECT_EQ(conn->closedBy, "sim");
  EXPECT_EQ(conn->reason, "close-after");
  ASSERT_GE(conn->bytes.size(), 100u);
  EXPECT_EQ(ToHex(Bytes(conn->bytes.begin(), conn->bytes.begin() + 8)), "1B4048656C6C6F0A");
  ExpectOneMessage(boxes.records(), {"Error", "发送数据失败!", dk::Icon::Stop});
}

TEST(Print, SilentAddressGivesUpAfterAboutOneSecond) {
  NETNS_OR_SKIP();
  ASSERT_TRUE(MakeBlackHole());
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Enet;
  w.SetPrinterAddress(kBlackHole);
  const auto start = std::chrono::steady_clock::now();

  w.dlg.OnPrint();

  const double seconds = SecondsSince(start);
  std::cout << "print: connect time-out against a silent address: " << seconds << " s\n";
  EXPECT_GE(seconds, 0.95);
  EXPECT_LT(seconds, 1.5);
  ExpectOneMessage(boxes.records(), {"Error", "连接失败,请检查IP是否正确!", dk::Icon::Stop});
}

TEST(Print, BusyPortAndRegularFileAreRefused) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  CPortLink holder;
  ASSERT_TRUE(holder.Open(pty.path(), CPortLink::kComKinds));
  testfs::TempDir dir;
  const auto file = dir.path() / "printer.txt";
  testfs::WriteFile(file, "unchanged");
  for (PortKind kind : {PortKind::Com, PortKind::Lpt}) {
    for (const std::string& target : {pty.path(), file.string()}) {
      SCOPED_TRACE(std::string(PortKindName(kind)) + " " + target);
      ScopedVirtualClock clock;
      dk::ScopedRecorder boxes;
      MainWindow w;
      w.dlg.m_portKind = kind;
      w.dlg.m_comName = target;
      w.dlg.m_lptName = target;
      w.SetContent("Hello");

      w.dlg.OnPrint();

      ExpectOneMessage(boxes.records(), kConnectFailedZh);
    }
  }
  EXPECT_TRUE(pty.Drain().empty());
  EXPECT_EQ(testfs::ReadFile(file), "unchanged");
}

TEST(Print, UsbLinkIsKeptBetweenPrints) {
  Pty first, second;
  ASSERT_TRUE(first.ok() && second.ok());
  testusb::FakeUsbTree usb;
  usb.Add(UsbPrinter("1-1", first.path()));
  ScopedVirtualClock clock;
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Usb;
  w.SetContent("41", true);
  EXPECT_FALSE(w.dlg.m_usbLink.IsOpen());

  w.dlg.OnPrint();
  ASSERT_TRUE(w.dlg.m_usbLink.IsOpen());
  EXPECT_EQ(ToHex(first.Read(5, 200)), "1B40410A");

  // The node now leads elsewhere: a print that opened again would land there.
  std::filesystem::remove(usb.dev() / "usb/lp0");
  std::filesystem::create_symlink(second.path(), usb.dev() / "usb/lp0");
  usb.SetCharDeviceClass(second.path(), "usbmisc", "lp0");
  w.SetContent("42", true);
  w.dlg.OnPrint();

  EXPECT_EQ(ToHex(first.Read(5, 200)), "1B40420A");
  EXPECT_TRUE(second.Drain().empty());
  EXPECT_TRUE(boxes.records().empty());
}

TEST(Print, UsbPrinterGoneBetweenPrintsIsOpenedAfresh) {
  Pty first, second;
  ASSERT_TRUE(first.ok() && second.ok());
  testusb::FakeUsbTree usb;
  usb.Add(UsbPrinter("1-1", first.path(), "2"));
  ScopedVirtualClock clock;
  dk::ScopedRecorder boxes;
  MainWindow w;
  w.dlg.m_portKind = PortKind::Usb;
  w.SetContent("41", true);
  w.dlg.OnPrint();
  ASSERT_TRUE(w.dlg.m_usbLink.IsOpen());
  EXPECT_EQ(ToHex(first.Read(5, 200)), "1B40410A");

  // Unplugged: the device change closes the kept link.
  usb.Remove("1-1");
  w.dlg.OnDeviceChange();
  EXPECT_FALSE(w.dlg.m_usbLink.IsOpen());
  EXPECT_FALSE(HoldsOpen(first.path()));

  // A print while it is away reports it.
  w.dlg.OnPrint();
  ExpectOneMessage(boxes.records(), kConnectFailedZh);

  // Plugged in again, with a new device number and node: the next print opens it.
  usb.Add(UsbPrinter("1-1", second.path(), "3"));
  w.dlg.OnDeviceChange();
  w.SetContent("42", true);
  w.dlg.OnPrint();
  EXPECT_EQ(ToHex(second.Read(5, 200)), "1B40420A");
  EXPECT_TRUE(w.dlg.m_usbLink.IsOpen());
  EXPECT_EQ(boxes.records().size(), 1u);
}

TEST(Print, ThreeRepeatsOnComTakeTheirRealPauses) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  dk::ScopedRecorder boxes;
  MainWindow w;  // the real clock
  w.dlg.m_portKind = PortKind::Com;
  w.dlg.m_comName = pty.path();
  w.SetContent("Hello");
  w.SetRepeat("3");
  const auto start = std::chrono::steady_clock::now();

  w.dlg.OnPrint();

  const double seconds = SecondsSince(start);
  std::cout << "3-repeat print over a pty: " << seconds << " s\n";
  EXPECT_GE(seconds, 0.13);  // 3 x 10 ms + 100 ms of pauses
  EXPECT_LT(seconds, 1.0);
  EXPECT_EQ(pty.Read(25, 200).size(), 24u);
  EXPECT_TRUE(boxes.records().empty());
}

}  // namespace
