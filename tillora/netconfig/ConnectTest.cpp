#include "dialogkit/ipaddress.h"
#include "tillora/links/NetLink.h"
#include "tillora/netconfig/HostAdapter.h"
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
  // replaced or re-addressed would otherwise be sought at a stale one.
  adapter.FlushArpFor(printer);
  // Port 9100 whatever the model and the selected port: a connection is the whole test.
  CNetLink link;
  if (link.ConnectAddress(printer)) {
    MessageBox(Tr("连接成功!", "Connect successfully !"), "SUCCESS", dk::Icon::Information);
  } else {
    MessageBox(Tr("连接失败!\n如果您确认IP正确，请将打印机重启后再尝试连接!",
                  "Connect failed!\nIf the IP address is correct ,restart the printer and retry!"),
               "Error", dk::Icon::Stop);
  }
}

void CPosDlg::OnRefresh() {
  CHostAdapter adapter;
  std::uint32_t address = 0;
  adapter.GetAddress(address);
  IpCtrl(1048).SetAddress(address);
}
