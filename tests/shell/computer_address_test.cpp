// The computer's address in control IDC_COMPUTER_IP at start, in a private network namespace.
#include "dialogkit/ipaddress.h"
#include "shell_fixture.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tillora/resources/InterfaceLanguage.h"
#include "tillora/resources/ids.h"

using namespace tillora;

namespace {

// Each call builds a window of its own and destroys it on return, so a reading shows what Create
// finds at that moment and nothing carries over from an earlier one.
std::string AddressShownAtStart() {
  SetCurrentLanguage(Language::SimplifiedChinese);
  CPosDlg dlg;
  dlg.Create();
  return dlg.GetDlgItemText(IDC_COMPUTER_IP);
}

TEST(ComputerAddress, ShowsTheFirstEthernetAddressOrZeroWithoutOne) {
  NETNS_OR_SKIP();
  dk::ScopedRecorder recorder;
  EXPECT_EQ(AddressShownAtStart(), "0.0.0.0") << "only loopback here";

  // Declared outside the block below so that the peer namespace outlives the cable whose far end,
  // vp0, lies in it.
  testnet::NamedNetns other("shell-peer");
  ASSERT_TRUE(other.ok()) << other.error();
  {
    testnet::VethPair cable("vh0", other, "vp0");
    ASSERT_TRUE(cable.ok()) << cable.error();
    ASSERT_TRUE(cable.AddLocalAddress("10.1.2.30/24")) << cable.error();
    ASSERT_TRUE(cable.Up()) << cable.error();
    EXPECT_EQ(AddressShownAtStart(), "10.1.2.30");
  }
  EXPECT_EQ(AddressShownAtStart(), "0.0.0.0") << "the cable is gone again";
  EXPECT_TRUE(recorder.records().empty()) << "no message either way";
}

}  // namespace
