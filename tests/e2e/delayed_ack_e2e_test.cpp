// The long-form ID reset against a printer whose TCP stack delays its ACKs. The set-ID command
// follows the preamble by 10 ms; a sender that waits for the preamble's ACK before sending it
// (Nagle's algorithm) lets it leave only after the computer has flushed the printer's ARP row, so
// the computer relearns the old hardware address and the reconnection fails although the ID
// changed. Real waits, real namespaces, the virtual printer really changing its hardware address.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "dialogkit/ipaddress.h"
#include "dialogkit/messagebox.h"
#include "tests/support/ipv4.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tests/support/sim_process.h"
#include "tillora/netconfig/ConfigGuard.h"
#include "tillora/resources/ids.h"
#include "tillora/shell/PosApp.h"
#include "tillora/window/PosDlg.h"

using namespace tillora;

namespace {

using testnet::Addr;

TEST(DelayedAckE2e, IdResetLongFormSucceedsAgainstAPrinterThatDelaysItsAcks) {
  NETNS_OR_SKIP();
  unsetenv(kConfigGuardVariable);
  testnet::NamedNetns ns("e2eack");
  ASSERT_TRUE(ns.ok()) << ns.error();
  testnet::VethPair cable("va0", ns, "vb0");
  ASSERT_TRUE(cable.ok()) << cable.error();
  ASSERT_TRUE(cable.AddLocalAddress("10.1.3.30/24")) << cable.error();
  ASSERT_TRUE(cable.AddPeerAddress("10.1.3.40/24")) << cable.error();
  ASSERT_TRUE(cable.Up()) << cable.error();
  ASSERT_TRUE(ns.Ip({"link", "set", "lo", "up"}));
  testsim::SimProcess sim(std::vector<std::string>{"--model", "RIR80 Evudeva", "--netns-apply",
                                                   "vb0", "--reboot-ms", "200", "--delay-acks"},
                          std::vector<std::string>{"ip", "netns", "exec", ns.name()});
  ASSERT_TRUE(sim.ready()) << sim.failure();

  CPosDlg dlg;
  dlg.Create();
  const int model = dlg.ComboFindString(IDC_MODEL, -1, "RIR80 Evudeva");
  ASSERT_GE(model, 0);
  dlg.ComboSetCurSel(IDC_MODEL, model);
  dlg.OnModelKillFocus();
  dlg.IpCtrl(IDC_PRINTER_IP).SetAddress(Addr(10, 1, 3, 40));
  dlg.IpCtrl(IDC_NEW_ID).SetAddress(Addr(10, 0, 255, 9));
  dk::ScopedRecorder boxes;
  QTest::mouseClick(dlg.GetDlgItem(IDC_SET_ID), Qt::LeftButton);

  ASSERT_EQ(boxes.records().size(), 1u);
  EXPECT_EQ(boxes.records()[0].title, "SUCCESS");
  EXPECT_EQ(boxes.records()[0].text, "重设ID成功!");
  std::string row;
  testnet::Ip({"-4", "neigh", "show", "10.1.3.40", "dev", "va0"}, &row);
  EXPECT_NE(row.find(":0a:00:ff:09"), std::string::npos) << row;
}

}  // namespace
