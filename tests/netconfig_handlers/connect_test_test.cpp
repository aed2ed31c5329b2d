// The connection test and Refresh on the real main window, clicked, in the test's own network
// namespace with the virtual printer and, where an Ethernet adapter is needed, a veth pair.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <chrono>
#include <memory>
#include <set>
#include <string>

#include "dialogkit/ipaddress.h"
#include "dialogkit/messagebox.h"
#include "tests/support/ipv4.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tests/support/sim_process.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/PosApp.h"
#include "tillora/window/PosDlg.h"

using namespace tillora;

namespace {

using testnet::Addr;

using Clock = std::chrono::steady_clock;

// The success test compares these names as a set with what the window reports, so their order is
// free, but the three list positions must give three different names.
const char* const kModels[] = {"VUV58 Adireru", "RAD76 Ozuzir", "RIR80 Evudeva"};

// Every test gets a window of its own and drives it through the helpers below, which return the
// message box that a click produced. The interface language is shared by the whole program, so a
// test may switch it freely and TearDown puts it back.
class ConnectTestWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    NETNS_OR_SKIP();
    dlg = std::make_unique<CPosDlg>();
    dlg->Create();
  }
  // PartlyBlankAddressIsTriedWithZeroFields expects Chinese text without choosing a language, so a
  // test that ended in English must not leave that setting behind.
  void TearDown() override { SetCurrentLanguage(Language::SimplifiedChinese); }

  void Click(int id) { QTest::mouseClick(dlg->GetDlgItem(id), Qt::LeftButton); }
  // Selecting the entry is followed by the handler for leaving the box, called by hand. Tests read
  // m_model only after both calls.
  void SelectModel(int index) {
    dlg->ComboSetCurSel(IDC_MODEL, index);
    dlg->OnModelKillFocus();
  }
  // The one box of one click.
  dk::MessageRecord ClickForBox(int id) {
    dk::ScopedRecorder rec;
    // The handler shows its box during the click, so the recorder has to exist before it.
    Click(id);
    EXPECT_EQ(rec.records().size(), 1u);
    // A failed EXPECT does not stop the test. With no box at all an empty record is returned, so
    // the caller's comparisons fail instead of indexing an empty list.
    return rec.records().empty() ? dk::MessageRecord{} : rec.records()[0];
  }
  // Calls the handler directly, since Qt delivers no click to a disabled button. The first check
  // keeps this helper to the cases where the button really is disabled.
  dk::MessageRecord RunForBox() {
    EXPECT_FALSE(dlg->IsDlgItemEnabled(IDC_CONNECT_TEST));
    dk::ScopedRecorder rec;
    dlg->OnConnectTest();
    EXPECT_EQ(rec.records().size(), 1u);
    return rec.records().empty() ? dk::MessageRecord{} : rec.records()[0];
  }
  dk::CIpAddressCtrl& Ctrl(int id) { return dlg->IpCtrl(id); }
  std::uint32_t AddressOf(int id) {
    std::uint32_t v = 0;
    Ctrl(id).GetAddress(&v);
    return v;
  }
  std::size_t Count(const testsim::SimProcess& sim, const std::string& kind) {
    return sim.Count([&](const testsim::SimEvent& l) { return l.kind == kind; });
  }

  std::unique_ptr<CPosDlg> dlg;
};

// A cable to a namespace standing for the printer's network, with the computer at 10.1.2.30/24.
struct Cable {
  // The pair needs the namespace for its far end, so ns is declared first. It is then also
  // destroyed last, after the pair.
  Cable() : ns("conntest"), veth("vh0", ns, "vp0") {
    ok = ns.ok() && veth.ok() && veth.AddLocalAddress("10.1.2.30/24") &&
         veth.AddPeerAddress("10.1.2.40/24") && veth.Up() && ns.Ip({"link", "set", "lo", "up"});
  }
  static std::string Neighbours() {
    std::string out;
    testnet::Ip({"-4", "neigh", "show", "dev", "vh0"}, &out);
    return out;
  }
  testnet::NamedNetns ns;
  testnet::VethPair veth;
  bool ok = false;
};

TEST_F(ConnectTestWindow, BlankAddressWarnsAndLeavesTheArpTableAlone) {
  Cable cable;
  ASSERT_TRUE(cable.ok) << cable.ns.error() << cable.veth.error();
  // A row even for 0.0.0.0, which is what a blank control reads as.
  ASSERT_TRUE(testnet::Ip(
      {"neigh", "add", "0.0.0.0", "lladdr", "02:00:00:00:00:01", "nud", "stale", "dev", "vh0"}));
  ASSERT_TRUE(testnet::Ip(
      {"neigh", "add", "10.1.2.40", "lladdr", "02:00:00:00:00:02", "nud", "stale", "dev", "vh0"}));
  // Taken once, after both rows are in, and compared as whole text after the click in each
  // language. A flush in either pass would show.
  const std::string rows = Cable::Neighbours();
  for (int language : {0, 1}) {
    SetCurrentLanguage(language ? Language::English : Language::SimplifiedChinese);
    const dk::MessageRecord box = ClickForBox(IDC_CONNECT_TEST);
    EXPECT_EQ(box.title, "WARNING");
    EXPECT_EQ(box.icon, dk::Icon::Exclamation);
    EXPECT_EQ(box.text, language ? "Please enter a valid IP address!" : "请输入一个有效IP地址!");
    EXPECT_EQ(Cable::Neighbours(), rows);
  }

  // With an address the table of its row's interface is flushed before the connection.
  Ctrl(IDC_PRINTER_IP).SetAddress(Addr(10, 1, 2, 40));
  const dk::MessageRecord box = ClickForBox(IDC_CONNECT_TEST);
  EXPECT_EQ(box.title, "Error");  // the peer listens on nothing
  const std::string after = Cable::Neighbours();
  EXPECT_EQ(after.find("0.0.0.0 "), std::string::npos) << after;
  EXPECT_EQ(after.find("02:00:00:00:00:02"), std::string::npos) << after;
}

TEST_F(ConnectTestWindow, PartlyBlankAddressIsTriedWithZeroFields) {
  Ctrl(IDC_PRINTER_IP).SetField(0, 192);
  Ctrl(IDC_PRINTER_IP).SetField(1, 168);
  // No route to 192.168.0.0 here: the connection fails, and there is no warning.
  {
    const dk::MessageRecord box = ClickForBox(IDC_CONNECT_TEST);
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, "连接失败!\n如果您确认IP正确，请将打印机重启后再尝试连接!");
  }
  // A printer at exactly 192.168.0.0 answers.
  ASSERT_TRUE(testnet::Ip({"addr", "add", "192.168.0.0/32", "dev", "lo"}));
  testsim::SimProcess sim({"--bind", "192.168.0.0", "--port-config", "off"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  const dk::MessageRecord box = ClickForBox(IDC_CONNECT_TEST);
  EXPECT_EQ(box.title, "SUCCESS");
  // The simulator is a process of its own, and its events can arrive after the box has been shown,
  // hence the wait.
  auto accept = sim.WaitFor([](const testsim::SimEvent& l) { return l.kind == "accept"; });
  ASSERT_TRUE(accept);
  EXPECT_EQ(accept->Get("local"), "192.168.0.0");
  EXPECT_EQ(accept->Get("port"), "9100");
}

TEST_F(ConnectTestWindow, ListeningPrinterIsASuccessForEveryModelOnEveryPortKind) {
  testsim::SimProcess sim({"--bind", "127.0.0.1", "--model", "RIR80 Evudeva"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  Ctrl(IDC_PRINTER_IP).SetAddress(Addr(127, 0, 0, 1));
  // Counts the attempts for the checks at the end: 4 port kinds, 3 models and 2 languages make 24.
  int clicks = 0;
  std::set<std::string> modelsSeen;
  for (int portRadio :
       {IDC_PORT_ENET, IDC_PORT_COM, IDC_PORT_LPT, IDC_PORT_USB}) {  // Enet, COM, LPT, USB
    Click(portRadio);
    for (int model = 0; model < 3; ++model) {
      SelectModel(model);
      // The name is taken from the window, not from kModels, so the final comparison shows that
      // the three indexes really selected three models.
      modelsSeen.insert(dlg->m_model);
      for (int language : {0, 1}) {
        SetCurrentLanguage(language ? Language::English : Language::SimplifiedChinese);
        // The other port kinds disable the button; the handler still goes over the network.
        const dk::MessageRecord box =
            portRadio == IDC_PORT_ENET ? ClickForBox(IDC_CONNECT_TEST) : RunForBox();
        ++clicks;
        EXPECT_EQ(box.title, "SUCCESS") << dlg->m_model << " radio " << portRadio;
        EXPECT_EQ(box.icon, dk::Icon::Information);
        EXPECT_EQ(box.text, language ? "Connect successfully !" : "连接成功!");
      }
    }
  }
  EXPECT_EQ(modelsSeen, std::set<std::string>(std::begin(kModels), std::end(kModels)));
  // Waits until all 24 connections have been closed before anything is counted. Counting earlier
  // could miss a late accept or received bytes and let the zero check below pass too soon.
  ASSERT_TRUE(sim.WaitForCount([](const testsim::SimEvent& l) { return l.kind == "close"; },
                               static_cast<std::size_t>(clicks)));
  // Every attempt went to the print port, and not one byte was sent.
  EXPECT_EQ(sim.Count([](const testsim::SimEvent& l) {
    return l.kind == "accept" && l.Get("port") == "9100";
  }),
            static_cast<std::size_t>(clicks));
  EXPECT_EQ(Count(sim, "rx"), 0u);
}

TEST_F(ConnectTestWindow, RefusedConnectionIsAnErrorWithinASecond) {
  Ctrl(IDC_PRINTER_IP).SetAddress(Addr(127, 0, 0, 1));
  for (int language : {0, 1}) {
    SetCurrentLanguage(language ? Language::English : Language::SimplifiedChinese);
    const auto start = Clock::now();
    const dk::MessageRecord box = ClickForBox(IDC_CONNECT_TEST);
    // Nothing listens on the loopback address, so the kernel refuses at once. The limit catches a
    // handler that sits out a timeout instead of reporting the refusal.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.icon, dk::Icon::Stop);
    EXPECT_EQ(box.text,
              language
                  ? "Connect failed!\nIf the IP address is correct ,restart the printer and retry!"
                  : "连接失败!\n如果您确认IP正确，请将打印机重启后再尝试连接!");
  }
}

TEST_F(ConnectTestWindow, RefreshShowsTheFirstEthernetAdaptersAddress) {
  // Only the loopback here: no Ethernet adapter.
  Ctrl(IDC_COMPUTER_IP).SetAddress(Addr(1, 2, 3, 4));
  Click(IDC_REFRESH);
  EXPECT_EQ(AddressOf(IDC_COMPUTER_IP), 0u);
  EXPECT_FALSE(Ctrl(IDC_COMPUTER_IP).IsBlank());

  // The adapter appears while the window is already open, so the next click has to look at the
  // adapters afresh.
  Cable cable;
  ASSERT_TRUE(cable.ok) << cable.ns.error() << cable.veth.error();
  Click(IDC_REFRESH);
  EXPECT_EQ(AddressOf(IDC_COMPUTER_IP), Addr(10, 1, 2, 30));

  // The old address is removed first; otherwise the adapter would hold two and the expected result
  // would depend on which is listed first.
  ASSERT_TRUE(testnet::Ip({"addr", "flush", "dev", "vh0"}));
  ASSERT_TRUE(testnet::Ip({"addr", "add", "172.16.9.8/16", "dev", "vh0"}));
  Click(IDC_REFRESH);
  EXPECT_EQ(AddressOf(IDC_COMPUTER_IP), Addr(172, 16, 9, 8));
}

}  // namespace
