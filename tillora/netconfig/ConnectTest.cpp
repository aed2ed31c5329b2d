#include "dialogkit/ipaddress.h"
#include "tillora/hostnet/HostAdapter.h"
#include "tillora/links/NetLink.h"
#include "tillora/netconfig/ProcedureParts.h"
#include "tillora/shell/Lang.h"
#include "tillora/shell/PosDlg.h"

void CPosDlg::OnConnectTest() {
  // A partly filled address passes: its blank fields read 0.
  std::uint32_t printer = 0;
  if (IpCtrl(1003).GetAddress(&printer) == 0) {
    MessageBox(Tr("请输入一个有效IP地址!", "Please enter a valid IP address!"), "WARNING",
               dk::Icon::Exclamation);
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
    const std::string section = kRightsSection;
    note = adapter.MayChangeNetwork()
               ? Tr(("\n\n(未能清除计算机的ARP表: " + flushProblem + ")").c_str(),
                    ("\n\n(The computer's ARP table could not be flushed: " + flushProblem + ")")
                        .c_str())
               : Tr(("\n\n(未能清除计算机的ARP表: " + flushProblem +
                     "。清除需要 CAP_NET_ADMIN 权限, 见 README 中的 \"" + section + "\" 一节。)")
                        .c_str(),
                    ("\n\n(The computer's ARP table could not be flushed: " + flushProblem +
                     ". Flushing needs the right CAP_NET_ADMIN; see the README section \"" +
                     section + "\".)")
                        .c_str());
  }
  // Port 9100 whatever the model and the selected port: a connection is the whole test.
  CNetLink link;
  if (link.ConnectAddress(printer)) {
    MessageBox(Tr("连接成功!", "Connect successfully !") + note, "SUCCESS", dk::Icon::Information);
  } else {
    MessageBox(Tr("连接失败!\n如果您确认IP正确，请将打印机重启后再尝试连接!",
                  "Connect failed!\nIf the IP address is correct ,restart the printer and retry!") +
                   note,
               "Error", dk::Icon::Stop);
  }
}

void CPosDlg::OnRefresh() {
  CHostAdapter adapter;
  std::uint32_t address = 0;
  adapter.GetAddress(address);
  IpCtrl(1048).SetAddress(address);
}
