// The main window's State button opens the status monitor, which speaks TCP to the address in
// control IDC_PRINTER_IP whatever port kind is chosen.
#include <QDialog>
#include <QTest>

#include "dialogkit/ipaddress.h"
#include "gtest/gtest.h"
#include "tests/status/status_fixture.h"
#include "tests/support/netns.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/PosApp.h"
#include "tillora/window/PosDlg.h"

using namespace tillora;

namespace statustest {
namespace {

using testsim::SimEvent;
using testsim::SimProcess;

class MainWindowScope {
 public:
  explicit MainWindowScope(dk::CDialog* main) : previous_(TheApp().m_pMainWnd) {
    TheApp().m_pMainWnd = main;
  }
  ~MainWindowScope() { TheApp().m_pMainWnd = previous_; }

 private:
  dk::CDialog* previous_;
};

TEST(OnState, WithComChosenTheMonitorStillPollsOverTcpTheAddressOfControl1003) {
  NETNS_OR_SKIP();
  // An address other than 127.0.0.1, so only the one typed into IDC_PRINTER_IP can reach the
  // printer.
  SimProcess sim({"--bind", "127.1.2.3", "--status", "10000000"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  dk::ScopedRecorder rec;
  LanguageScope lang(true);
  CPosDlg main;
  main.Create();
  MainWindowScope owner(&main);
  main.IpCtrl(IDC_PRINTER_IP).SetAddress(0x7F010203);
  Click(main, IDC_PORT_COM);
  main.m_portKind = PortKind::Com;
  ASSERT_EQ(main.IsDlgButtonChecked(IDC_PORT_COM), 1);

  int opened = 0;
  Boxes shown{};
  ScopedHook hook([&](dk::CDialog& d) {
    ++opened;
    EXPECT_EQ(d.dialogTemplate().id, 129);
    EXPECT_EQ(d.window()->parentWidget(), main.window()) << "the main window owns the monitor";
    EXPECT_EQ(d.GetDlgItemText(IDC_STATUS_START), "StartMonitor");
    Click(d, IDC_STATUS_START);
    EXPECT_TRUE(SpinUntil(
        [&] { return Queries(sim) >= 2 && d.IsDlgButtonChecked(IDC_STATUS_DRAWER_OPENED) == 1; }));
    shown = Checked(d);
    Click(d, 2);
  });
  Click(main, IDC_STATE);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(shown, (Boxes{1, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(rec.records().empty());
  EXPECT_EQ(sim.Count(IsStatusAccept), 1u);
  EXPECT_EQ(
      sim.Count([](const SimEvent& l) { return l.kind == "accept" && l.Get("port") != "4000"; }),
      0u);
  // The monitor object went when the handler returned, and its connection with it.
  EXPECT_TRUE(sim.WaitFor([](const SimEvent& l) {
    return l.kind == "close" && l.Get("port") == "4000" && l.Get("by") == "peer";
  }));
}

TEST(OnState, AFailedStartFromTheMainWindowShowsTheMessageOverTheMonitor) {
  NETNS_OR_SKIP();  // nothing listens: refused
  dk::ScopedRecorder rec;
  CPosDlg main;
  main.Create();
  main.IpCtrl(IDC_PRINTER_IP).SetAddress(0x7F000001);
  ScopedHook hook([&](dk::CDialog& d) {
    Click(d, IDC_STATUS_START);
    EXPECT_TRUE(AllDisabled(d));
    Click(d, 2);
  });
  Click(main, IDC_STATE);
  ASSERT_EQ(rec.records().size(), 1u);
  EXPECT_EQ(rec.records()[0].text, "获取数据失败!");
  EXPECT_EQ(rec.records()[0].ownerCaption, "Status");
}

}  // namespace
}  // namespace statustest
