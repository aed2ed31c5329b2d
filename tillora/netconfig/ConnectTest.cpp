#include "dialogkit/ipaddress.h"
#include "tillora/hostnet/HostAdapter.h"
#include "tillora/links/NetLink.h"
#include "tillora/netconfig/ProcedureParts.h"
#include "tillora/resources/ids.h"
#include "tillora/resources/messages.h"
#include "tillora/window/PosDlg.h"

namespace tillora {

void CPosDlg::OnConnectTest() {
  // A partly filled address passes: its blank fields read 0.
  std::uint32_t printer = 0;
  if (IpCtrl(IDC_PRINTER_IP).GetAddress(&printer) == 0) {
    MessageBox(Text(msg::kEnterValidAddress), "WARNING", dk::Icon::Exclamation);
    return;
  }
  CHostAdapter adapter;
  // The connection must resolve the printer's hardware address afresh: a printer that was
  // replaced or re-addressed would otherwise be sought at a stale one. A flush that fails does
  // not stop the test, but the result then rests on the old row, and the box says so.
  std::string flushProblem;
  std::int32_t ifindex = 0;
  if (adapter.FindArpEntry(printer, ifindex) && !adapter.FlushInterfaceArp(ifindex)) {
    flushProblem = adapter.lastError();
  }
  std::string note;
  if (!flushProblem.empty()) {
    note = adapter.MayChangeNetwork()
               ? Text(msg::kArpNotFlushed, {flushProblem})
               : Text(msg::kArpNotFlushedNoRight, {flushProblem, kRightsSection});
  }
  // Port 9100 whatever the model and the selected port: a connection is the whole test.
  CNetLink link;
  if (link.ConnectAddress(printer)) {
    MessageBox(Text(msg::kConnectSucceeded) + note, "SUCCESS", dk::Icon::Information);
  } else {
    MessageBox(Text(msg::kConnectTestFailed) + note, "Error", dk::Icon::Stop);
  }
}

void CPosDlg::OnRefresh() {
  CHostAdapter adapter;
  std::uint32_t address = 0;
  adapter.GetAddress(address);
  IpCtrl(IDC_COMPUTER_IP).SetAddress(address);
}

}  // namespace tillora
