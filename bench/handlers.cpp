/*
 * Times window handlers by calling them directly and sets each median against that of a bare
 * socket script with the same waits. PrintHandlers uses one printer on loopback for its four
 * figures, while SetupHandlers builds a second namespace and starts a printer there for each
 * model. In both, the handler runs first and its script follows against the same printer, so the
 * two alternate. A message box decides the outcome: printing must raise none, a reset exactly one
 * titled SUCCESS. Trouble becomes a row with its reason instead of ending the benchmark.
 */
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
#include "tillora/resources/ids.h"
#include "tillora/shell/PosApp.h"
#include "tillora/window/PosDlg.h"

using namespace tillora;

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Host byte order, first octet highest: 127, 0, 0, 1 gives 0x7F000001. ConnectMs and PlainMs apply
// htonl themselves, so a value must not be swapped before it reaches them.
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
  // The clock starts after the socket exists, so the figure holds the connect alone.
  const auto start = Clock::now();
  const int rc = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  const double ms = MsSince(start);
  close(fd);
  // A negative result marks failure, which lets SetupHandlers use this as a probe for whether the
  // printer is listening yet.
  return rc == 0 ? ms : -1;
}

// The floor of a handler: a plain program doing what the handler must do on the wire and in time,
// nothing more: connect, send as many bytes, sleep the same waits, close. Run in turn with the
// handler, so that the machine's load (a sleeping thread waits for a processor when it wakes)
// falls on both alike.
struct Step {
  enum Kind { Connect, Send, Sleep, Close } kind;
  // The zero default lets Connect and Close be written without a count.
  unsigned n = 0;  // bytes to send, or milliseconds to sleep
};

// Runs the steps in order and returns the time for all of them, or -1 if a connect or send failed.
// After a failure the remaining connects and sends are skipped, but the sleeps still run.
double PlainMs(std::uint32_t address, std::uint16_t port, const std::vector<Step>& steps) {
  int fd = -1;
  bool ok = true;
  // Made before the clock starts, so the allocation is not timed. The floor matches the handler in
  // byte counts, not in content, and a single send is capped at these 4096 bytes.
  const std::vector<char> zeros(4096, 0);
  const auto start = Clock::now();
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::Connect: {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(address);
        ok = ok && fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
        break;
      }
      case Step::Send:
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return; otherwise
        // SIGPIPE would by default end the whole benchmark.
        ok = ok &&
             send(fd, zeros.data(), std::min<std::size_t>(s.n, zeros.size()), MSG_NOSIGNAL) >= 0;
        break;
      case Step::Sleep:
        std::this_thread::sleep_for(std::chrono::milliseconds(s.n));
        break;
      case Step::Close:
        if (fd >= 0) close(fd);
        // Forgetting the descriptor keeps the close after the loop from closing it twice, and a
        // later Connect step starts afresh.
        fd = -1;
        break;
    }
  }
  const double ms = MsSince(start);
  if (fd >= 0) close(fd);
  return ok ? ms : -1;
}

// A handler's median time and that of its floor, each run in turn with the other; or a reason.
struct Timing {
  // Negative times mean not measured, and why then carries the reason into the table.
  double ms = -1;
  double floorMs = -1;
  std::string why;
};

Row HandlerRow(const std::string& figure, const Timing& t, const std::string& floorText) {
  // A floor of zero is turned away here too, since it is the divisor below. The limit of 1.01
  // leaves the handler one percent over its floor: 303 ms passes against 300 ms, 304 ms does not.
  if (t.ms < 0 || t.floorMs <= 0) return Missing(figure, t.why);
  return Ratio(figure, Ms(t.ms), floorText + ": " + Ms(t.floorMs), t.ms / t.floorMs, 1.01);
}

// Connect, the sends, the waits of each, close: the plain program's steps for a handler.
std::vector<Step> Script(std::initializer_list<Step> middle, unsigned sleepAfterClose = 0) {
  std::vector<Step> steps = {{Step::Connect}};
  steps.insert(steps.end(), middle.begin(), middle.end());
  steps.push_back({Step::Close});
  // Placed after Close, for a handler that waits once its connection has ended; zero adds no step.
  if (sleepAfterClose) steps.push_back({Step::Sleep, sleepAfterClose});
  return steps;
}

// Cutter, OpDrawer, PrintBarCode and Print on the virtual printer over loopback.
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
    // sim_ and boxes_ point at locals of this method, so Time may be called only while Run is
    // executing.
    sim_ = &sim;
    dk::ScopedRecorder boxes;
    boxes_ = &boxes;
    CPosDlg dlg;
    dlg.Create();
    dlg.IpCtrl(IDC_PRINTER_IP).SetAddress(Addr(127, 0, 0, 1));

    const std::string n = " (median of " + std::to_string(runs_) + ")";
    // ESC @ GS V 66 0: one write, no wait.
    const Timing cutter = Time([&] { dlg.OnCutter(); }, Script({{Step::Send, 6}}), runs_);
    rows.push_back(HandlerRow("Cutter" + n, cutter, "connect, send, close"));
    // The 300 ms wait comes with the connection still open.
    const Timing drawer =
        Time([&] { dlg.OnOpDrawer(); }, Script({{Step::Send, 7}, {Step::Sleep, 300}}), runs_);
    rows.push_back(HandlerRow("OpDrawer" + n, drawer, "the same with a 300 ms sleep"));

    auto* combo = static_cast<QComboBox*>(dlg.GetDlgItem(IDC_BARCODE_TYPE));
    combo->setCurrentIndex(6);  // CODE128
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand for the dialog to notice the change.
    emit combo->activated(6);
    const Timing barcode =
        Time([&] { dlg.OnPrintBarCode(); },
             Script({{Step::Send, 13}, {Step::Send, 16}, {Step::Sleep, 100}}), runs_);
    rows.push_back(HandlerRow("PrintBarCode, CODE128" + n, barcode, "2 sends, 100 ms sleep"));

    dlg.CheckDlgButton(IDC_HEX, 0);
    const std::string content = "Tillora 0123456789";
    dlg.SetDlgItemText(IDC_CONTENT, content);
    dlg.SetDlgItemText(IDC_REPEAT, "100");
    // The loop count must agree with the 100 typed into the repeat field, or the floor describes a
    // different job.
    std::vector<Step> repeats;
    for (int i = 0; i < 100; ++i) {
      // The content's 18 characters and 3 bytes more make 21 per send, so a changed text changes
      // the floor with it.
      repeats.push_back({Step::Send, static_cast<unsigned>(content.size() + 3)});
      repeats.push_back({Step::Sleep, 10});
    }
    std::vector<Step> printFloor = {{Step::Connect}};
    printFloor.insert(printFloor.end(), repeats.begin(), repeats.end());
    printFloor.push_back({Step::Close});
    // This wait follows the close. With 100 waits of 10 ms before it, the floor sleeps at least
    // 1100 ms, and one percent of that is 11 ms.
    printFloor.push_back({Step::Sleep, 100});
    // Fewer runs for the longest print job: 15 become 5, and the quick 5 would become 1 but are
    // raised to 3.
    const int printRuns = std::max(3, runs_ / 3);
    const Timing print = Time([&] { dlg.OnPrint(); }, printFloor, printRuns);
    rows.push_back(HandlerRow("Print, 100 repeats (median of " + std::to_string(printRuns) + ")",
                              print, "100 x (send, 10 ms), 100 ms"));
    return rows;
  }

 private:
  // Alternates the handler with its floor and returns both medians. The first box, missing
  // connection or failed floor run gives up the whole figure, and HandlerRow reports the reason.
  Timing Time(const std::function<void()>& handler, const std::vector<Step>& floor, int runs) {
    std::vector<double> ms, floorMs;
    for (int i = 0; i < runs; ++i) {
      // Records pile up over all the figures, so a new box shows as a change in the count, not as
      // a non-empty list.
      const std::size_t before = boxes_->records().size();
      const auto start = Clock::now();
      handler();
      // Taken before the checks and the wait for the printer, so neither counts as handler time.
      ms.push_back(MsSince(start));
      ++conn_;
      if (boxes_->records().size() != before)
        return {-1, -1, "a message box: " + boxes_->records().back().text};
      if (!sim_->WaitForClose("9100", conn_)) return {-1, -1, "the printer saw no connection"};
      // Starts only after the wait above, so the handler's connection is finished with before the
      // plain one is opened.
      const double f = PlainMs(Addr(127, 0, 0, 1), 9100, floor);
      ++conn_;
      if (f < 0 || !sim_->WaitForClose("9100", conn_))
        return {-1, -1, "the plain program could not reach the printer"};
      floorMs.push_back(f);
    }
    return {Median(ms), Median(floorMs), ""};
  }

  int runs_;
  // Connections made to this printer so far, one for each handler call and one for each floor run.
  // It is a member because the count runs on between figures: 15 runs of Cutter leave it at 30,
  // and the first OpDrawer call waits for number 31.
  int conn_ = 0;
  testsim::SimProcess* sim_ = nullptr;
  dk::ScopedRecorder* boxes_ = nullptr;
};

// IP and ID reset: the computer (10.1.2.30/24) in this process's namespace, the printer in a
// namespace of its own behind a veth pair, really taking its new address and Ethernet ID.
class SetupHandlers {
 public:
  explicit SetupHandlers(bool quick) : quick_(quick) {}

  std::vector<Row> Run() {
    std::vector<Row> rows;
    // This changes the process's own environment, so the variable stays unset for everything run
    // later, child programs included.
    unsetenv(kConfigGuardVariable);
    testnet::NamedNetns ns("benchprn");
    if (!ns.ok()) return MissingAll("printer namespace: " + ns.error());
    // Declared after the namespace it reaches into, so it is destroyed first.
    testnet::VethPair cable("bvh0", ns, "bvp0");
    if (!cable.ok() || !cable.AddLocalAddress("10.1.2.30/24") || !cable.Up() ||
        !ns.Ip({"link", "set", "lo", "up"}))
      return MissingAll("veth pair: " + cable.error());
    ns_ = &ns;
    cable_ = &cable;

    for (const char* model : {"RIR80 Evudeva", "VUV58 Adireru"}) {
      const bool longForm = std::string(model) == "RIR80 Evudeva";
      const std::string form = longForm ? "long form" : "short form";
      // A short-form pass sleeps 6420 ms for the IP and 6010 ms for the ID, in the handler and
      // again in the floor, about 25 s in all. A long-form pass takes about 6 s, so three of them
      // are affordable.
      const int runs = longForm && !quick_ ? 3 : 1;
      const std::uint16_t port = longForm ? 9100 : 4000;
      const double confirm = longForm ? 1000 : 6000;
      const double idWait = longForm ? 1500 : 6000;
      // An odd number of passes leaves the printer on .41, so .40 is given anew for each model,
      // after the flush at the end of the loop.
      if (!cable.AddPeerAddress("10.1.2.40/24")) return MissingAll("address: " + cable.error());
      {
        // Started through ip netns exec, so it runs in the printer's namespace, where bvp0 is. The
        // inner block ends its lifetime before the addresses are flushed.
        testsim::SimProcess sim({"--model", model, "--netns-apply", "bvp0", "--reboot-ms", "200"},
                                {"ip", "netns", "exec", ns.name()});
        if (!sim.ready()) return MissingAll("virtual printer: " + sim.failure());
        dk::ScopedRecorder boxes;
        CPosDlg dlg;
        dlg.Create();
        const int index = dlg.ComboFindString(IDC_MODEL, -1, model);
        dlg.ComboSetCurSel(IDC_MODEL, index);
        // Selecting from code moves no focus, so the handler for leaving the model field is called
        // directly.
        dlg.OnModelKillFocus();

        std::vector<double> ip, id, ipFloor, idFloor;
        std::string why;
        // Where the printer is now. It moves only after a reset has reported success.
        std::uint32_t at = Addr(10, 1, 2, 40);
        // Whole numbers for the steps and for the row's text, where to_string on the double would
        // print 1000.000000.
        const unsigned confirmMs = static_cast<unsigned>(confirm);
        const unsigned idWaitMs = static_cast<unsigned>(idWait);
        for (int i = 0; i < runs && why.empty(); ++i) {
          // The printer moves between .40 and .41 of the computer's subnet.
          const std::uint32_t to =
              at == Addr(10, 1, 2, 40) ? Addr(10, 1, 2, 41) : Addr(10, 1, 2, 40);
          dlg.IpCtrl(IDC_PRINTER_IP).SetAddress(at);
          dlg.IpCtrl(IDC_NEW_IP).SetAddress(to);
          // Emptied before each reset, so the check after it sees only the boxes of that one call.
          boxes.recorder().records.clear();
          auto start = Clock::now();
          dlg.OnSetIP();
          const double ipMs = MsSince(start);
          if (boxes.records().size() != 1 || boxes.records()[0].title != "SUCCESS") {
            why = "IP reset: " + (boxes.records().empty() ? "no box" : boxes.records()[0].text);
            break;
          }
          ip.push_back(ipMs);
          // The probes, the floor and the ID reset below all have to use the new address.
          at = to;
          // The printer listens again after its pause for the address change.
          for (int k = 0; k < 100 && ConnectMs(at, port) < 0; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          // Its floor: reach the printer, the procedure's waits, reach it again. The computer's
          // address stays, as it does in the handler for a printer inside its subnet.
          ipFloor.push_back(PlainMs(at, port,
                                    {{Step::Connect},
                                     {Step::Sleep, 200},
                                     {Step::Sleep, 200},
                                     {Step::Sleep, confirmMs},
                                     {Step::Close},
                                     {Step::Connect},
                                     {Step::Sleep, 20},
                                     {Step::Close}}));

          dlg.IpCtrl(IDC_PRINTER_IP).SetAddress(at);
          // The address control carries the four ID bytes. The last one is the pass number plus
          // one, so each pass asks for a different ID: 10 20 30 01, then 02, then 03.
          dlg.IpCtrl(IDC_NEW_ID).SetAddress(Addr(0x10, 0x20, 0x30, static_cast<unsigned>(i + 1)));
          boxes.recorder().records.clear();
          start = Clock::now();
          dlg.OnSetID();
          const double idMs = MsSince(start);
          if (boxes.records().size() != 1 || boxes.records()[0].title != "SUCCESS") {
            why = "ID reset: " + (boxes.records().empty() ? "no box" : boxes.records()[0].text);
            break;
          }
          id.push_back(idMs);
          idFloor.push_back(PlainMs(at, port,
                                    {{Step::Connect},
                                     {Step::Sleep, 10},
                                     {Step::Sleep, idWaitMs},
                                     {Step::Close},
                                     {Step::Connect},
                                     {Step::Close}}));
        }
        const std::string n = runs > 1 ? " (median of " + std::to_string(runs) + ")" : "";
        const std::string c = std::to_string(confirmMs);
        // Empty only if the first pass failed at the IP reset; a later failure keeps the median of
        // the passes already done.
        if (ip.empty()) {
          rows.push_back(Missing("SetIP, " + form, why));
        } else {
          rows.push_back(HandlerRow("SetIP, " + form + n, {Median(ip), Median(ipFloor), ""},
                                    "2 connects, 200+200+" + c + "+20 ms"));
        }
        // An IP reset that fails in the first pass ends up here as well, so the reason for a
        // missing ID row can be an IP one.
        if (id.empty()) {
          rows.push_back(Missing("SetID, " + form, why));
        } else {
          rows.push_back(HandlerRow("SetID, " + form + n, {Median(id), Median(idFloor), ""},
                                    "2 connects, 10+" + std::to_string(idWaitMs) + " ms"));
        }
      }
      // The printer's addresses go with it; the next model starts at .40 again.
      ns.Ip({"addr", "flush", "dev", "bvp0"});
    }
    return rows;
  }

 private:
  // One row for each of the four figures, so that a failed setup still shows in the table; their
  // zero ratio also makes main return 1.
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

// The first object's Run has returned, and its locals are destroyed, before the second begins, so
// the two printers' lifetimes do not overlap.
std::vector<Row> MeasureHandlers(bool quick) {
  std::vector<Row> rows = PrintHandlers(quick ? 5 : 15).Run();
  const std::vector<Row> setup = SetupHandlers(quick).Run();
  rows.insert(rows.end(), setup.begin(), setup.end());
  return rows;
}

}  // namespace bench
