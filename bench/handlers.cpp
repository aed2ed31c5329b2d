#include "bench/handlers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QComboBox>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "dialogkit/ipaddress.h"
#include "dialogkit/messagebox.h"
#include "tests/support/net_topology.h"
#include "tests/support/sim_process.h"
#include "tillora/netconfig/ConfigGuard.h"
#include "tillora/shell/PosApp.h"
#include "tillora/shell/PosDlg.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t Addr(unsigned a, unsigned b, unsigned c, unsigned d) {
  return (a << 24) | (b << 16) | (c << 8) | d;
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A plain blocking connect and close: what reaching the printer costs by itself.
double ConnectMs(std::uint32_t address, std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(address);
  const auto start = Clock::now();
  const int rc = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  const double ms = MsSince(start);
  close(fd);
  return rc == 0 ? ms : -1;
}

double MedianConnectMs(std::uint32_t address, std::uint16_t port, int runs) {
  std::vector<double> v;
  for (int i = 0; i < runs; ++i) {
    const double ms = ConnectMs(address, port);
    if (ms >= 0) v.push_back(ms);
  }
  return v.empty() ? -1 : Median(v);
}

// Runs a handler `runs` times; each run must leave the printer a connection (checked after the
// clock stopped) and show no message box. The median time, or a reason.
struct Timing {
  double ms = -1;
  std::string why;
};

Row HandlerRow(const std::string& figure, const Timing& t, double waitMs, double connectMs,
               const std::string& waitText) {
  if (t.ms < 0) return Missing(figure, t.why);
  const double least = waitMs + connectMs;
  return Ratio(figure, Ms(t.ms), waitText + " + connect " + Ms(connectMs) + " = " + Ms(least),
               t.ms / least, 1.01);
}

class PrintHandlers {
 public:
  explicit PrintHandlers(int runs) : runs_(runs) {}

  std::vector<Row> Run() {
    std::vector<Row> rows;
    testsim::SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off"});
    if (!sim.ready()) {
      for (const char* f : {"Cutter", "OpDrawer", "PrintBarCode", "Print, 100 repeats"})
        rows.push_back(Missing(f, "virtual printer: " + sim.failure()));
      return rows;
    }
    sim_ = &sim;
    dk::ScopedRecorder boxes;
    boxes_ = &boxes;
    CPosDlg dlg;
    dlg.Create();
    dlg.IpCtrl(1003).SetAddress(Addr(127, 0, 0, 1));
    dlg_ = &dlg;

    // Side by side: the connect figure is taken between the handler runs.
    std::vector<double> connects;
    const auto connectOnce = [&] {
      const double ms = ConnectMs(Addr(127, 0, 0, 1), 9100);
      ++conn_;  // the printer counts it as a connection too
      if (ms >= 0) connects.push_back(ms);
    };

    connectOnce();
    const Timing cutter = Time([&] { dlg.OnCutter(); }, runs_, connectOnce);
    const Timing drawer = Time([&] { dlg.OnOpDrawer(); }, runs_, connectOnce);
    auto* combo = static_cast<QComboBox*>(dlg.GetDlgItem(1037));
    combo->setCurrentIndex(6);  // CODE128
    emit combo->activated(6);
    const Timing barcode = Time([&] { dlg.OnPrintBarCode(); }, runs_, connectOnce);
    dlg.CheckDlgButton(1020, 0);
    dlg.SetDlgItemText(1009, "Tillora 打印测试 0123456789");
    dlg.SetDlgItemText(1047, "100");
    const Timing print = Time([&] { dlg.OnPrint(); }, std::max(3, runs_ / 3), connectOnce);
    const double connect = Median(connects);

    rows.push_back(HandlerRow("Cutter (median of " + std::to_string(runs_) + ")", cutter, 0,
                              connect, "no wait"));
    rows.push_back(HandlerRow("OpDrawer", drawer, 300, connect, "300 ms"));
    rows.push_back(HandlerRow("PrintBarCode (CODE128)", barcode, 100, connect, "100 ms"));
    rows.push_back(HandlerRow("Print, 100 repeats", print, 1100, connect, "100 x 10 + 100 ms"));
    return rows;
  }

 private:
  Timing Time(const std::function<void()>& handler, int runs,
              const std::function<void()>& between) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      const std::size_t before = boxes_->records().size();
      const auto start = Clock::now();
      handler();
      ms.push_back(MsSince(start));
      ++conn_;
      if (boxes_->records().size() != before)
        return {-1, "a message box: " + boxes_->records().back().text};
      if (!sim_->WaitForClose("9100", conn_)) return {-1, "the printer saw no connection"};
      between();
    }
    return {Median(ms), ""};
  }

  int runs_;
  int conn_ = 0;
  testsim::SimProcess* sim_ = nullptr;
  dk::ScopedRecorder* boxes_ = nullptr;
  CPosDlg* dlg_ = nullptr;
};

// IP and ID reset: the computer (10.1.2.30/24) in this process's namespace, the printer in a
// namespace of its own behind a veth pair, really taking its new address and Ethernet ID.
class SetupHandlers {
 public:
  explicit SetupHandlers(bool quick) : quick_(quick) {}

  std::vector<Row> Run() {
    std::vector<Row> rows;
    unsetenv(kConfigGuardVariable);
    testnet::NamedNetns ns("benchprn");
    if (!ns.ok()) return MissingAll("printer namespace: " + ns.error());
    testnet::VethPair cable("bvh0", ns, "bvp0");
    if (!cable.ok() || !cable.AddLocalAddress("10.1.2.30/24") || !cable.Up() ||
        !ns.Ip({"link", "set", "lo", "up"}))
      return MissingAll("veth pair: " + cable.error());
    ns_ = &ns;
    cable_ = &cable;

    for (const char* model : {"RIR80 Evudeva", "VUV58 Adireru"}) {
      const bool longForm = std::string(model) == "RIR80 Evudeva";
      const std::string form = longForm ? "long form" : "short form";
      const int runs = longForm && !quick_ ? 3 : 1;
      const std::uint16_t port = longForm ? 9100 : 4000;
      const double confirm = longForm ? 1000 : 6000;
      const double idWait = longForm ? 1500 : 6000;
      if (!cable.AddPeerAddress("10.1.2.40/24")) return MissingAll("address: " + cable.error());
      {
        testsim::SimProcess sim({"--model", model, "--netns-apply", "bvp0", "--reboot-ms", "200"},
                                {"ip", "netns", "exec", ns.name()});
        if (!sim.ready()) return MissingAll("virtual printer: " + sim.failure());
        dk::ScopedRecorder boxes;
        CPosDlg dlg;
        dlg.Create();
        const int index = dlg.ComboFindString(1000, -1, model);
        dlg.ComboSetCurSel(1000, index);
        dlg.OnModelKillFocus();

        std::vector<double> connects, ip, id;
        std::string why;
        std::uint32_t at = Addr(10, 1, 2, 40);
        for (int i = 0; i < runs && why.empty(); ++i) {
          connects.push_back(MedianConnectMs(at, port, 5));
          // The printer moves between .40 and .41 of the computer's subnet.
          const std::uint32_t to =
              at == Addr(10, 1, 2, 40) ? Addr(10, 1, 2, 41) : Addr(10, 1, 2, 40);
          dlg.IpCtrl(1003).SetAddress(at);
          dlg.IpCtrl(1005).SetAddress(to);
          boxes.recorder().records.clear();
          auto start = Clock::now();
          dlg.OnSetIP();
          const double ipMs = MsSince(start);
          if (boxes.records().size() != 1 || boxes.records()[0].title != "SUCCESS") {
            why = "IP reset: " + (boxes.records().empty() ? "no box" : boxes.records()[0].text);
            break;
          }
          ip.push_back(ipMs);
          at = to;
          // The printer listens again after its pause for the address change.
          for (int k = 0; k < 100 && ConnectMs(at, port) < 0; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          connects.push_back(MedianConnectMs(at, port, 5));

          dlg.IpCtrl(1003).SetAddress(at);
          dlg.IpCtrl(1017).SetAddress(Addr(0x10, 0x20, 0x30, static_cast<unsigned>(i + 1)));
          boxes.recorder().records.clear();
          start = Clock::now();
          dlg.OnSetID();
          const double idMs = MsSince(start);
          if (boxes.records().size() != 1 || boxes.records()[0].title != "SUCCESS") {
            why = "ID reset: " + (boxes.records().empty() ? "no box" : boxes.records()[0].text);
            break;
          }
          id.push_back(idMs);
        }
        const double connect = Median(connects);
        const std::string n = runs > 1 ? " (median of " + std::to_string(runs) + ")" : "";
        const double ipWaits = 200 + 200 + confirm + 20;
        const double idWaits = 10 + idWait;
        if (ip.empty()) {
          rows.push_back(Missing("SetIP, " + form, why));
        } else {
          rows.push_back(
              HandlerRow("SetIP, " + form + n, {Median(ip), ""}, ipWaits, connect,
                         "200+200+" + std::to_string(static_cast<int>(confirm)) + "+20 ms"));
        }
        if (id.empty()) {
          rows.push_back(Missing("SetID, " + form, why));
        } else {
          rows.push_back(HandlerRow("SetID, " + form + n, {Median(id), ""}, idWaits, connect,
                                    "10+" + std::to_string(static_cast<int>(idWait)) + " ms"));
        }
      }
      // The printer's addresses go with it; the next model starts at .40 again.
      ns.Ip({"addr", "flush", "dev", "bvp0"});
    }
    return rows;
  }

 private:
  std::vector<Row> MissingAll(const std::string& why) {
    std::vector<Row> rows;
    for (const char* f :
         {"SetIP, long form", "SetID, long form", "SetIP, short form", "SetID, short form"})
      rows.push_back(Missing(f, why));
    return rows;
  }

  bool quick_;
  testnet::NamedNetns* ns_ = nullptr;
  testnet::VethPair* cable_ = nullptr;
};

}  // namespace

std::vector<Row> MeasureHandlers(bool quick) {
  std::vector<Row> rows = PrintHandlers(quick ? 5 : 15).Run();
  const std::vector<Row> setup = SetupHandlers(quick).Run();
  rows.insert(rows.end(), setup.begin(), setup.end());
  return rows;
}

}  // namespace bench
