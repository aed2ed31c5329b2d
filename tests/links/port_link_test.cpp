// CPortLink over real ptys, /dev/null and a scratch directory.
#include <termios.h>

#include <chrono>
#include <sstream>

#include "gtest/gtest.h"
#include "tests/links/private_dev.h"
#include "tests/support/fake_usb_tree.h"
#include "tests/support/fd_read.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_dir.h"
#include "tillora/links/PortLink.h"

using namespace tillora;

namespace {

using Bytes = std::vector<unsigned char>;
const Bytes kKick = {0x1B, 0x40, 0x1B, 0x70, 0x00, 0x32, 0xC8};

TEST(PortLink, WritesEveryByteUnchanged) {
  auto pty = testpty::OpenPty();
  ASSERT_TRUE(pty.master.valid());
  CPortLink link;
  ASSERT_TRUE(link.Open(pty.slavePath, CPortLink::kComKinds));
  EXPECT_TRUE(link.IsOpen());
  ASSERT_TRUE(link.Write(kKick.data(), kKick.size()));
  // A fresh tty would turn this line feed into CR LF; the printer must get it alone.
  const Bytes text = {'A', 0x0A, 0x00, 'B'};
  ASSERT_TRUE(link.Write(text.data(), text.size()));
  ASSERT_TRUE(link.Write(nullptr, 0));
  Bytes want = kKick;
  want.insert(want.end(), text.begin(), text.end());
  EXPECT_EQ(testio::ReadUntilQuiet(pty.master.get(), want.size() + 1, 200), want);
}

TEST(PortLink, SetBaudRateGives8N1KeepsHardwareFlowAndTurnsSoftwareFlowOff) {
  for (bool hardwareFlow : {true, false}) {
    SCOPED_TRACE(hardwareFlow ? "RTS/CTS on" : "RTS/CTS off");
    auto pty = testpty::OpenPty();
    ASSERT_TRUE(pty.master.valid());
    // Left by an earlier program: two stop bits, software flow (a tty's default), hardware flow on
    // or off. (A pty always keeps 8 bits without parity, so those cannot be preset here.)
    const tcflag_t flow = hardwareFlow ? CRTSCTS : 0;
    ASSERT_TRUE(testpty::PresetSlave(pty.master.get(), flow | CSTOPB, CRTSCTS & ~flow, IXON));
    CPortLink link;
    ASSERT_TRUE(link.Open(pty.slavePath, CPortLink::kComKinds));
    ASSERT_TRUE(link.SetBaudRate(115200));
    termios t = testpty::SlaveSettings(pty.master.get());
    EXPECT_EQ(cfgetospeed(&t), B115200);
    EXPECT_EQ(t.c_cflag & CSIZE, CS8);
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, hardwareFlow);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), 0u);
    EXPECT_FALSE(link.SetBaudRate(12345));
  }
}

TEST(PortLink, BusyMissingAndNonDevicePortsAreRefused) {
  auto pty = testpty::OpenPty();
  ASSERT_TRUE(pty.master.valid());
  CPortLink holder;
  ASSERT_TRUE(holder.Open(pty.slavePath, CPortLink::kComKinds));
  CPortLink second;
  EXPECT_FALSE(second.Open(pty.slavePath, CPortLink::kComKinds));
  EXPECT_FALSE(second.IsOpen());
  EXPECT_FALSE(second.SetBaudRate(9600));
  holder.Close();
  EXPECT_FALSE(holder.IsOpen());
  EXPECT_TRUE(second.Open(pty.slavePath, CPortLink::kComKinds));

  for (const char* name : {"ttyNoSuchPort", "COM0", "COMx", "com0", "", "/dev/pts"}) {
    SCOPED_TRACE(name);
    CPortLink link;
    EXPECT_FALSE(link.Open(name, CPortLink::kComKinds));
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.Write(kKick.data(), kKick.size()));
  }

  testfs::TempDir dir;
  const auto file = dir.path() / "not-a-port";
  const std::string content = "\x1b@ printer file\n";
  testfs::WriteFile(file, content);
  CPortLink link;
  EXPECT_FALSE(link.Open(file.string(), CPortLink::kLptKinds));
  EXPECT_FALSE(link.Write(kKick.data(), kKick.size()));
  EXPECT_EQ(testfs::ReadFile(file), content);
}

// The kernel's devices that are no port (the "mem" class: null, zero, full, kmsg) are refused as
// COM and as LPT, before they are opened.
TEST(PortLink, KernelDevicesThatAreNoPortAreRefused) {
  for (const char* path : {"/dev/null", "/dev/zero", "/dev/full", "/dev/kmsg"}) {
    for (unsigned kinds : {CPortLink::kComKinds, CPortLink::kLptKinds}) {
      SCOPED_TRACE(std::string(path) + (kinds == CPortLink::kComKinds ? " as COM" : " as LPT"));
      CPortLink link;
      EXPECT_FALSE(link.Open(path, kinds));
      EXPECT_FALSE(link.IsOpen());
    }
  }
}

// A parallel printer (the lp driver's "printer" class) and the USB printer driver's lp node open
// as LPT and have no baud rate; a pty filed as a parallel port driver (ppdev, which takes no
// plain writes), as another usbmisc device, or as a tty is refused as LPT. The fake sysfs tree
// files one pty slave under each class in turn.
TEST(PortLink, LptOpensOnlyPrinterDevices) {
  auto pty = testpty::OpenPty();
  ASSERT_TRUE(pty.master.valid());
  testpty::MakeRaw(pty.master.get());
  testusb::FakeUsbTree tree;
  struct Case {
    const char* subsystem;
    const char* name;
    bool asLpt;
    bool asCom;
  };
  for (const Case& c :
       {Case{"printer", "lp0", true, false}, Case{"usbmisc", "lp3", true, false},
        Case{"usbmisc", "hiddev0", false, false}, Case{"ppdev", "parport0", false, false},
        Case{"tty", "ttyS0", false, true}, Case{"mem", "kmsg", false, false}}) {
    SCOPED_TRACE(std::string(c.subsystem) + "/" + c.name);
    tree.SetCharDeviceClass(pty.slavePath, c.subsystem, c.name);
    CPortLink lpt;
    EXPECT_EQ(lpt.Open(pty.slavePath, CPortLink::kLptKinds), c.asLpt);
    if (c.asLpt) {
      EXPECT_TRUE(lpt.Write(kKick.data(), kKick.size()));
      EXPECT_EQ(testio::ReadUntilQuiet(pty.master.get(), kKick.size() + 1, 200), kKick);
    }
    lpt.Close();
    CPortLink com;
    EXPECT_EQ(com.Open(pty.slavePath, CPortLink::kComKinds), c.asCom);
  }
  // Not filed at all: a pty slave (the kernel files none) is a serial line, nothing else.
  tree.ClearCharDeviceClass(pty.slavePath);
  CPortLink com;
  EXPECT_TRUE(com.Open(pty.slavePath, CPortLink::kComKinds));
  com.Close();
  CPortLink lpt;
  EXPECT_FALSE(lpt.Open(pty.slavePath, CPortLink::kLptKinds));
}

TEST(PortLink, NeverOpenedLinkFailsQuietly) {
  CPortLink link;
  EXPECT_FALSE(link.IsOpen());
  EXPECT_FALSE(link.SetBaudRate(9600));
  EXPECT_FALSE(link.Write(kKick.data(), kKick.size()));
  link.Close();
}

TEST(PortLink, DeadlineIsOneSecondPerByteAndOneMoreAtMostOneMinute) {
  EXPECT_EQ(CPortLink::WriteDeadlineMs(0), 1000u);
  EXPECT_EQ(CPortLink::WriteDeadlineMs(1), 2000u);
  EXPECT_EQ(CPortLink::WriteDeadlineMs(7), 8000u);
  EXPECT_EQ(CPortLink::WriteDeadlineMs(59), 60000u);
  EXPECT_EQ(CPortLink::WriteDeadlineMs(60), 60000u);
  EXPECT_EQ(CPortLink::WriteDeadlineMs(1u << 20), 60000u);
  EXPECT_EQ(CPortLink::WriteDeadlineMs(std::size_t(-1)), 60000u);  // no wrap
}

// COM names go through the name mapping to /dev/ttyS(n-1) and give up at their deadline; an LPT
// name maps to /dev/lp(n-1), which here is a tty and so no printer. Runs with a private /dev
// whose nodes are one pty slave.
TEST(PortLink, ComNamesMapToSerialDevicesAndGiveUpAtTheirDeadline) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a private /dev";
  auto pty = testpty::OpenPty();
  ASSERT_TRUE(pty.master.valid());
  const std::string failure = testdev::RunWithPrivateDev(
      {{"ttyS76", pty.slavePath}, {"com77", pty.slavePath}, {"lp76", pty.slavePath}},
      [&]() -> std::string {
        std::ostringstream out;
        for (const char* name : {"com77", "COM77"}) {
          CPortLink link;
          if (!link.Open(name, CPortLink::kComKinds)) out << name << " did not open; ";
        }
        CPortLink lpt;
        if (lpt.Open("LPT77", CPortLink::kLptKinds)) out << "a tty opened as LPT; ";
        CPortLink link;
        if (!link.Open("COM77", CPortLink::kComKinds) || !link.SetBaudRate(9600))
          return out.str() + "COM77 unusable";
        if (!link.Write(kKick.data(), kKick.size())) out << "first write failed; ";
        if (testio::ReadUntilQuiet(pty.master.get(), kKick.size(), 1000) != kKick)
          out << "bytes differ; ";
        // Nobody reads the printer side any more: one more byte must give up after 2 s.
        if (testpty::FillUntilFull("/dev/ttyS76") == 0) out << "could not fill the line; ";
        const auto start = std::chrono::steady_clock::now();
        const unsigned char b = 0x0A;
        if (link.Write(&b, 1)) out << "write to a full line succeeded; ";
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (took < 1.95 || took > 2.6) out << "gave up after " << took << " s; ";
        return out.str();
      });
  EXPECT_EQ(failure, "");
}

}  // namespace
