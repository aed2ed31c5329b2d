// IP and ID reset end to end: the main window clicked offscreen, the real host adapter changing
// the test's own namespace (the computer, 10.1.2.30/24, default route via the printer's side), and
// the virtual printer in a named namespace really taking its new address or hardware address.
// Real waits: each test takes as long as the procedure does.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "dialogkit/ipaddress.h"
#include "dialogkit/messagebox.h"
#include "tests/e2e/printer_network.h"
#include "tests/support/ipv4.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tests/support/sim_process.h"
#include "tillora/netconfig/ConfigGuard.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/PosApp.h"
#include "tillora/window/PosDlg.h"

using namespace tillora;

namespace {

using testnet::Addr;
using testnet::IpOut;

using Clock = std::chrono::steady_clock;
using testsim::SimEvent;

const std::string kLong = "RIR80 Evudeva";
const std::string kShort = "VUV58 Adireru";
const std::string kOtherShort = "RAD76 Ozuzir";

// Everything of the computer's IPv4 configuration an address change could touch.
std::string ComputerState() {
  return IpOut({"-4", "-o", "addr", "show"}) + "--\n" +
         IpOut({"-4", "route", "show", "table", "all"});
}

struct Click {
  dk::MessageRecord box;
  std::string stateAtBox;  // the computer's configuration while the box is shown
  // Connections the printer had accepted, and of those the ones it had seen closed by the
  // computer (FIN), when the box came up: after every give-back of an address.
  std::size_t acceptedAtBox = 0;
  std::size_t closedByComputerAtBox = 0;
  std::size_t boxes = 0;
  long ms = 0;
};

class NetConfigE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    NETNS_OR_SKIP();
    unsetenv(kConfigGuardVariable);
    ASSERT_EQ(e2etest::MakePrinterNetwork("e2eprn", ns_, cable_), "");
    before_ = ComputerState();
    dlg_ = std::make_unique<CPosDlg>();
    dlg_->Create();
  }
  void TearDown() override {
    dlg_.reset();
    sim_.reset();
    cable_.reset();
    ns_.reset();
    SetCurrentLanguage(Language::SimplifiedChinese);
  }

  // The printer at address (a.b.c.d/len on its side of the cable), speaking model's forms.
  void StartPrinter(const std::string& model, const std::string& cidr) {
    ASSERT_TRUE(cable_->AddPeerAddress(cidr)) << cable_->error();
    sim_ = std::make_unique<testsim::SimProcess>(
        std::vector<std::string>{"--model", model, "--netns-apply", "vp0", "--reboot-ms", "200"},
        std::vector<std::string>{"ip", "netns", "exec", ns_->name()});
    ASSERT_TRUE(sim_->ready()) << sim_->failure();
  }

  void SelectModel(const std::string& model) {
    const int index = dlg_->ComboFindString(IDC_MODEL, -1, model);
    ASSERT_GE(index, 0);
    dlg_->ComboSetCurSel(IDC_MODEL, index);
    dlg_->OnModelKillFocus();
    ASSERT_EQ(dlg_->m_model, model);
  }

  // Clicks the button (or, where the port kind disables it, runs its handler) and times it.
  Click Run(int id, bool byHandler = false) {
    Click c;
    dk::ScopedRecorder rec;
    rec.recorder().onShow = [&](const dk::MessageRecord&) {
      c.stateAtBox = ComputerState();
      if (!sim_) return;
      c.acceptedAtBox = sim_->Count([](const SimEvent& l) { return l.kind == "accept"; });
      // A FIN that left is seen within a moment; one that could not leave never comes.
      const auto closedByComputer = [](const SimEvent& l) {
        return l.kind == "close" && l.Get("by") == "peer" && l.Get("reason") == "end";
      };
      sim_->WaitForCount(closedByComputer, 1, std::chrono::milliseconds(500));
      c.closedByComputerAtBox = sim_->Count(closedByComputer);
    };
    const auto start = Clock::now();
    if (!byHandler) {
      QTest::mouseClick(dlg_->GetDlgItem(id), Qt::LeftButton);
    } else if (id == IDC_SET_IP) {
      dlg_->OnSetIP();
    } else {
      dlg_->OnSetID();
    }
    c.ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    c.boxes = rec.records().size();
    if (!rec.records().empty()) c.box = rec.records()[0];
    return c;
  }

  // After every path the computer is exactly as before, already while the box is shown.
  void ExpectComputerAsBefore(const Click& c) {
    EXPECT_EQ(c.boxes, 1u);
    EXPECT_EQ(c.stateAtBox, before_);
    EXPECT_EQ(ComputerState(), before_);
  }

  // Source and destination of each connection the printer accepted: "from -> to:port".
  std::vector<std::string> Connections() const {
    std::vector<std::string> out;
    for (const SimEvent& l : sim_->Events()) {
      if (l.kind != "accept") continue;
      const std::string peer = l.Get("peer");
      out.push_back(peer.substr(0, peer.find(':')) + " -> " + l.Get("local") + ":" + l.Get("port"));
    }
    return out;
  }
  std::vector<std::string> Configs() const { return e2etest::ConfigRequests(*sim_); }
  std::string PrinterAddresses() const { return e2etest::PrinterAddresses(*ns_); }
  bool Confirmed() const {
    return sim_
        ->WaitFor([](const SimEvent& l) { return l.kind == "confirm" && l.Get("partial").empty(); },
                  std::chrono::milliseconds(2000))
        .has_value();
  }
  void Report(const std::string& what, long ms, long waits) {
    RecordProperty(what + "_ms", static_cast<int>(ms));
    std::cout << "[ duration ] " << what << ": " << ms << " ms (fixed waits " << waits << " ms)\n";
    EXPECT_GE(ms, waits);
    EXPECT_LT(ms, waits + 1500) << "more than the waits and prompt connections";
  }

  dk::CIpAddressCtrl& Ctrl(int id) { return dlg_->IpCtrl(id); }
  std::uint32_t AddressOf(int id) {
    std::uint32_t v = 0;
    Ctrl(id).GetAddress(&v);
    return v;
  }

  std::unique_ptr<testnet::NamedNetns> ns_;
  std::unique_ptr<testnet::VethPair> cable_;
  std::unique_ptr<testsim::SimProcess> sim_;
  std::unique_ptr<CPosDlg> dlg_;
  std::string before_;
};

TEST_F(NetConfigE2e, IpResetWithBothControlsBlankLongForm) {
  StartPrinter(kLong, "192.168.123.100/24");
  SelectModel(kLong);
  const Click c = Run(IDC_SET_IP);
  EXPECT_EQ(c.box.title, "SUCCESS");
  EXPECT_EQ(c.box.text, "重设IP成功!");
  ExpectComputerAsBefore(c);
  EXPECT_TRUE(Confirmed());
  EXPECT_EQ(Configs(), (std::vector<std::string>{"preamble ", "set-address 10.1.2.253"}));
  // Sought from the temporary address, confirmed from the computer's own.
  EXPECT_EQ(Connections(), (std::vector<std::string>{"192.168.123.113 -> 192.168.123.100:9100",
                                                     "10.1.2.30 -> 10.1.2.253:9100"}));
  EXPECT_NE(PrinterAddresses().find("10.1.2.253/24"), std::string::npos) << PrinterAddresses();
  EXPECT_EQ(AddressOf(IDC_PRINTER_IP), Addr(10, 1, 2, 253));
  // 10 + 200 + 200 + 1000 + 20.
  Report("ip_reset_long_form", c.ms, 1430);
}

TEST_F(NetConfigE2e, IpResetInsideTheSubnetShortFormWithComSelected) {
  StartPrinter(kShort, "10.1.2.40/24");
  SelectModel(kShort);
  QTest::mouseClick(dlg_->GetDlgItem(IDC_PORT_COM), Qt::LeftButton);
  ASSERT_EQ(dlg_->m_portKind, PortKind::Com);
  SetCurrentLanguage(Language::English);
  Ctrl(IDC_PRINTER_IP).SetAddress(Addr(10, 1, 2, 40));
  Ctrl(IDC_NEW_IP).SetAddress(Addr(10, 1, 2, 41));
  const Click c = Run(IDC_SET_IP, /*byHandler=*/true);
  EXPECT_EQ(c.box.title, "SUCCESS");
  EXPECT_EQ(c.box.text, "Reset IP successfully!");
  ExpectComputerAsBefore(c);
  EXPECT_TRUE(Confirmed());
  EXPECT_EQ(Configs(), (std::vector<std::string>{"set-address 10.1.2.41"}));
  EXPECT_EQ(Connections(), (std::vector<std::string>{"10.1.2.30 -> 10.1.2.40:4000",
                                                     "10.1.2.30 -> 10.1.2.41:4000"}));
  EXPECT_EQ(AddressOf(IDC_PRINTER_IP), Addr(10, 1, 2, 41));
  // 200 + 200 + 6000 + 20.
  Report("ip_reset_short_form", c.ms, 6420);
}

TEST_F(NetConfigE2e, IpResetOutsideTheSubnetUsesAnAddressNextToThePrinter) {
  StartPrinter(kLong, "192.168.5.7/24");
  SelectModel(kLong);
  Ctrl(IDC_PRINTER_IP).SetAddress(Addr(192, 168, 5, 7));
  const Click c = Run(IDC_SET_IP);
  EXPECT_EQ(c.box.title, "SUCCESS");
  ExpectComputerAsBefore(c);
  EXPECT_TRUE(Confirmed());
  EXPECT_EQ(Connections(), (std::vector<std::string>{"192.168.5.8 -> 192.168.5.7:9100",
                                                     "10.1.2.30 -> 10.1.2.253:9100"}));
  EXPECT_EQ(AddressOf(IDC_PRINTER_IP), Addr(10, 1, 2, 253));
}

TEST_F(NetConfigE2e, IpResetFallsBackToTheDefaultAddressWhenTheTypedOneIsSilent) {
  StartPrinter(kLong, "192.168.123.100/24");
  SelectModel(kLong);
  Ctrl(IDC_PRINTER_IP).SetAddress(Addr(10, 1, 2, 99));  // nobody answers ARP there
  const Click c = Run(IDC_SET_IP);
  EXPECT_EQ(c.box.title, "SUCCESS");
  ExpectComputerAsBefore(c);
  EXPECT_TRUE(Confirmed());
  EXPECT_EQ(Connections(), (std::vector<std::string>{"192.168.123.254 -> 192.168.123.100:9100",
                                                     "10.1.2.30 -> 10.1.2.253:9100"}));
}

// The printer's last field is 254: the address after it is the broadcast address of the /24, from
// which no connection can be made, so the computer takes the one before.
TEST_F(NetConfigE2e, IpResetOfAPrinterAt254OutsideTheSubnet) {
  StartPrinter(kLong, "192.168.5.254/24");
  SelectModel(kLong);
  Ctrl(IDC_PRINTER_IP).SetAddress(Addr(192, 168, 5, 254));
  const Click c = Run(IDC_SET_IP);
  EXPECT_EQ(c.box.title, "SUCCESS") << c.box.text;
  ExpectComputerAsBefore(c);
  EXPECT_TRUE(Confirmed());
  EXPECT_EQ(Connections(), (std::vector<std::string>{"192.168.5.253 -> 192.168.5.254:9100",
                                                     "10.1.2.30 -> 10.1.2.253:9100"}));
  EXPECT_EQ(c.closedByComputerAtBox, 1u) << "the confirmation connection was left half open";
  EXPECT_EQ(AddressOf(IDC_PRINTER_IP), Addr(10, 1, 2, 253));
}

// A new address ending in 254 outside the subnet: the computer confirms from .253, and the
// confirmation connection is closed before that address goes, so the printer sees its FIN.
TEST_F(NetConfigE2e, IpResetToANewAddressEndingIn254OutsideTheSubnet) {
  StartPrinter(kLong, "10.1.2.40/24");
  SelectModel(kLong);
  Ctrl(IDC_PRINTER_IP).SetAddress(Addr(10, 1, 2, 40));
  Ctrl(IDC_NEW_IP).SetAddress(Addr(172, 16, 0, 254));
  const Click c = Run(IDC_SET_IP);
  EXPECT_EQ(c.box.title, "SUCCESS") << c.box.text;
  ExpectComputerAsBefore(c);
  EXPECT_TRUE(Confirmed());
  EXPECT_EQ(Connections(), (std::vector<std::string>{"10.1.2.30 -> 10.1.2.40:9100",
                                                     "172.16.0.253 -> 172.16.0.254:9100"}));
  EXPECT_EQ(c.acceptedAtBox, 2u);
  EXPECT_GE(c.closedByComputerAtBox, 1u) << "the confirmation connection was left half open";
  const auto confirmClosed =
      sim_->WaitFor([](const SimEvent& l) { return l.kind == "close" && l.Get("conn") == "2"; });
  ASSERT_TRUE(confirmClosed.has_value());
  EXPECT_EQ(confirmClosed->Get("by"), "peer");
  EXPECT_EQ(confirmClosed->Get("reason"), "end");
  EXPECT_EQ(AddressOf(IDC_PRINTER_IP), Addr(172, 16, 0, 254));
}

TEST_F(NetConfigE2e, IpResetToAnAddressOutsideTheSubnetConfirmsFromNextToIt) {
  StartPrinter(kLong, "10.1.2.40/24");
  SelectModel(kLong);
  Ctrl(IDC_PRINTER_IP).SetAddress(Addr(10, 1, 2, 40));
  Ctrl(IDC_NEW_IP).SetAddress(Addr(172, 16, 0, 9));
  const Click c = Run(IDC_SET_IP);
  EXPECT_EQ(c.box.title, "SUCCESS");
  ExpectComputerAsBefore(c);
  EXPECT_TRUE(Confirmed());
  EXPECT_EQ(Connections(), (std::vector<std::string>{"10.1.2.30 -> 10.1.2.40:9100",
                                                     "172.16.0.10 -> 172.16.0.9:9100"}));
  EXPECT_NE(PrinterAddresses().find("172.16.0.9/24"), std::string::npos) << PrinterAddresses();
  EXPECT_GE(c.closedByComputerAtBox, 1u) << "the confirmation connection was left half open";
  EXPECT_EQ(AddressOf(IDC_PRINTER_IP), Addr(172, 16, 0, 9));
}

TEST_F(NetConfigE2e, IpResetWithTheWrongModelFails) {
  // The printer takes only the short forms; the window sends the long one.
  StartPrinter(kOtherShort, "192.168.123.100/24");
  SelectModel(kLong);
  SetCurrentLanguage(Language::English);
  const Click c = Run(IDC_SET_IP);
  EXPECT_EQ(c.box.title, "Error");
  EXPECT_EQ(c.box.text, "Reset IP failed!\n\nCheck the  printer's type is correct or not!");
  ExpectComputerAsBefore(c);
  // Preamble and command alike are the other model's.
  EXPECT_EQ(Configs(), (std::vector<std::string>{"ignored model", "ignored model"}));
  EXPECT_NE(PrinterAddresses().find("192.168.123.100/24"), std::string::npos);
  EXPECT_TRUE(Ctrl(IDC_PRINTER_IP).IsBlank());
}

TEST_F(NetConfigE2e, IdResetLongFormConfirmedByTheComputersArpTable) {
  StartPrinter(kLong, "10.1.2.40/24");
  SelectModel(kLong);
  Ctrl(IDC_PRINTER_IP).SetAddress(Addr(10, 1, 2, 40));
  Ctrl(IDC_NEW_ID).SetAddress(Addr(10, 0, 255, 7));
  const Click c = Run(IDC_SET_ID);
  EXPECT_EQ(c.box.title, "SUCCESS");
  EXPECT_EQ(c.box.text, "重设ID成功!");
  ExpectComputerAsBefore(c);
  const std::string row = IpOut({"-4", "neigh", "show", "10.1.2.40", "dev", "vh0"});
  EXPECT_NE(row.find(":0a:00:ff:07"), std::string::npos) << row;
  EXPECT_EQ(Configs(), (std::vector<std::string>{"preamble ", "set-id 0A:00:FF:07"}));
  // 10 + 1500.
  Report("id_reset_long_form", c.ms, 1510);
}

TEST_F(NetConfigE2e, IdResetShortFormWithComSelected) {
  StartPrinter(kShort, "10.1.2.40/24");
  SelectModel(kShort);
  QTest::mouseClick(dlg_->GetDlgItem(IDC_PORT_COM), Qt::LeftButton);
  SetCurrentLanguage(Language::English);
  Ctrl(IDC_PRINTER_IP).SetAddress(Addr(10, 1, 2, 40));
  Ctrl(IDC_NEW_ID).SetAddress(Addr(1, 2, 3, 4));
  const Click c = Run(IDC_SET_ID, /*byHandler=*/true);
  EXPECT_EQ(c.box.title, "SUCCESS");
  EXPECT_EQ(c.box.text, "Reset ID successfully!");
  ExpectComputerAsBefore(c);
  const std::string row = IpOut({"-4", "neigh", "show", "10.1.2.40", "dev", "vh0"});
  EXPECT_NE(row.find(":01:02:03:04"), std::string::npos) << row;
  EXPECT_EQ(Connections(), (std::vector<std::string>{"10.1.2.30 -> 10.1.2.40:4000",
                                                     "10.1.2.30 -> 10.1.2.40:4000"}));
  // 10 + 6000.
  Report("id_reset_short_form", c.ms, 6010);
}

TEST_F(NetConfigE2e, IdResetWithTheWrongModelKeepsTheOldHardwareAddress) {
  StartPrinter(kShort, "10.1.2.40/24");
  SelectModel(kLong);
  Ctrl(IDC_PRINTER_IP).SetAddress(Addr(10, 1, 2, 40));
  Ctrl(IDC_NEW_ID).SetAddress(Addr(1, 2, 3, 4));
  const Click c = Run(IDC_SET_ID);
  EXPECT_EQ(c.box.title, "Error");
  EXPECT_EQ(c.box.text, "重设ID失败!\n\n请检查打印机类型是否正确!");
  ExpectComputerAsBefore(c);
  EXPECT_EQ(Configs(), (std::vector<std::string>{"ignored model", "ignored model"}));
  const std::string row = IpOut({"-4", "neigh", "show", "10.1.2.40", "dev", "vh0"});
  EXPECT_EQ(row.find(":01:02:03:04"), std::string::npos) << row;
}

}  // namespace

namespace {

TEST_F(NetConfigE2e, IdResetCarriesTheGuardSetInTheEnvironment) {
  ASSERT_TRUE(cable_->AddPeerAddress("10.1.2.40/24")) << cable_->error();
  sim_ = std::make_unique<testsim::SimProcess>(
      std::vector<std::string>{"--model", kLong, "--netns-apply", "vp0", "--guard",
                               "Site-7 guard:ok!"},
      std::vector<std::string>{"ip", "netns", "exec", ns_->name()});
  ASSERT_TRUE(sim_->ready()) << sim_->failure();
  SelectModel(kLong);
  Ctrl(IDC_PRINTER_IP).SetAddress(Addr(10, 1, 2, 40));
  Ctrl(IDC_NEW_ID).SetAddress(Addr(1, 2, 3, 4));

  // The built-in guard is not this printer's: it ignores the preamble and the command.
  Click c = Run(IDC_SET_ID);
  EXPECT_EQ(c.box.text, "重设ID失败!\n\n请检查打印机类型是否正确!");
  EXPECT_EQ(Configs(), (std::vector<std::string>{"ignored guard", "ignored no-preamble"}));

  // A value that is no guard: refused before anything reaches the printer.
  setenv(kConfigGuardVariable, "Site-7", 1);
  c = Run(IDC_SET_ID);
  EXPECT_EQ(c.box.title, "Error");
  EXPECT_NE(c.box.text.find("TILLORA_CONFIG_GUARD"), std::string::npos) << c.box.text;
  EXPECT_EQ(Connections().size(), 2u);
  ExpectComputerAsBefore(c);

  setenv(kConfigGuardVariable, "Site-7 guard:ok!", 1);
  c = Run(IDC_SET_ID);
  unsetenv(kConfigGuardVariable);
  EXPECT_EQ(c.box.title, "SUCCESS");
  ExpectComputerAsBefore(c);
  const std::string row = IpOut({"-4", "neigh", "show", "10.1.2.40", "dev", "vh0"});
  EXPECT_NE(row.find(":01:02:03:04"), std::string::npos) << row;
}

}  // namespace
