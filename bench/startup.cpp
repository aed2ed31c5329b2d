/*
 * Starts each program as a child process, times it from fork to its first window on the X display,
 * reads its resident memory once idle and ends it before the next starts. One display connection
 * serves all launches, and each launch first discards events queued before it. After an uncounted
 * pass, rounds run floors and programs in turn, and the medians become ratio rows. A failed launch
 * is remembered by name and turns the rows that depend on it into Missing rows.
 */
#include "bench/startup.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "bench/proc_memory.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// ok is set only when a window appeared and the memory read was above 0; otherwise why gives the
// reason and the caller drops both figures.
struct Launch {
  bool ok = false;
  double ms = 0;      // fork to the window's MapNotify
  double rssKib = 0;  // resident set once idle
  std::string why;
};

// The X display, watched for top-level windows being mapped: the root window's substructure
// events arrive for every child of the root, whoever maps it. Nothing in the programs changes.
class MapWatcher {
 public:
  // xcb_connect returns a connection object even on failure, so the error check decides, and the
  // destructor disconnects either way.
  MapWatcher() : conn_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(conn_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
    const char name[] = "_NET_WM_PID";
    // The first 0 has the server create the atom if it does not exist yet; the length leaves out
    // the terminating zero.
    auto* reply =
        xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, sizeof name - 1, name), nullptr);
    if (reply) {
      pidAtom_ = reply->atom;
      std::free(reply);
    }
    xcb_flush(conn_);
    ok_ = true;
  }
  ~MapWatcher() { xcb_disconnect(conn_); }
  MapWatcher(const MapWatcher&) = delete;
  MapWatcher& operator=(const MapWatcher&) = delete;

  bool ok() const { return ok_; }

  // Events left over from an earlier run.
  void Drain() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) std::free(e);
  }

  // Waits until a window that is not override-redirect (a menu, a tool tip) is mapped; the
  // moment the event arrived, or nothing by the deadline.
  bool WaitForMap(pid_t pid, Clock::time_point deadline, Clock::time_point* when) {
    const int fd = xcb_get_file_descriptor(conn_);
    while (Clock::now() < deadline) {
      // Empty xcb's own queue before sleeping: events it has already read from the socket, for
      // instance while OwnedBy waited for a reply, would not wake poll.
      while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) {
        // The mask takes off the bit that marks events sent by another client. override_redirect
        // is read only once the type is known to be a map event.
        const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                            !reinterpret_cast<xcb_map_notify_event_t*>(e)->override_redirect;
        const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
        // Taken before OwnedBy asks the server, so that round trip does not count as start-up
        // time.
        const auto at = Clock::now();
        std::free(e);
        if (mapped && OwnedBy(window, pid)) {
          *when = at;
          return true;
        }
      }
      if (xcb_connection_has_error(conn_)) return false;
      pollfd p{fd, POLLIN, 0};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      // A negative timeout would make poll wait without end, and 0 would not wait: with 0.4 ms
      // left the cast gives 0, which becomes 1.
      poll(&p, 1, static_cast<int>(std::max<long>(1, left)));
    }
    return false;
  }

 private:
  // Qt names the process on each top-level window; a window without the property is taken.
  bool OwnedBy(xcb_window_t window, pid_t pid) {
    if (pidAtom_ == XCB_ATOM_NONE) return true;
    auto* reply = xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (!reply) return true;
    bool owned = true;
    // The length is in bytes: 4 for one CARDINAL, 0 when the property is absent or of another
    // type, which leaves owned true.
    if (xcb_get_property_value_length(reply) == 4)
      owned = *static_cast<std::uint32_t*>(xcb_get_property_value(reply)) ==
              static_cast<std::uint32_t>(pid);
    std::free(reply);
    return owned;
  }

  xcb_connection_t* conn_;
  xcb_window_t root_ = 0;
  xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
  bool ok_ = false;
};

// Asks the child to exit, gives it about 3 s (300 checks, 10 ms apart), then kills it. Both ways
// reap it, so no zombie is left.
void EndChild(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

Launch Run(MapWatcher& watcher, const Program& p) {
  Launch l;
  watcher.Drain();
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    l.why = "fork failed";
    return l;
  }
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    // Otherwise Qt might pick another platform, such as Wayland, and the window would not reach
    // the watched display.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    execl(p.path.c_str(), p.path.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl failed. _exit skips the exit handlers and stdio buffers copied from
    // the parent, which just sees no window.
    _exit(127);
  }
  Clock::time_point shown;
  if (!watcher.WaitForMap(pid, start + std::chrono::seconds(30), &shown)) {
    l.why = p.name + " showed no window within 30 s";
    EndChild(pid);
    return l;
  }
  l.ms = std::chrono::duration<double, std::milli>(shown - start).count();
  // Idle: the first paint, the font caches and the accessibility bridge have settled.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  l.rssKib = RssKib(pid);
  EndChild(pid);
  l.ok = l.rssKib > 0;
  if (!l.ok) l.why = "no resident memory read";
  return l;
}

}  // namespace

std::vector<Row> MeasureStartup(const Program& floor, const std::vector<Program>& programs,
                                int rounds, const std::vector<WindowFloor>& windowFloors) {
  std::vector<Row> rows;
  if (!std::getenv("DISPLAY")) {
    for (const Program& p : programs) rows.push_back(Missing(p.name + " start-up", "no DISPLAY"));
    return rows;
  }
  MapWatcher watcher;
  if (!watcher.ok()) {
    for (const Program& p : programs)
      rows.push_back(Missing(p.name + " start-up", "cannot open the X display"));
    return rows;
  }
  std::vector<Program> all = {floor};
  for (const WindowFloor& w : windowFloors) all.push_back(w.floor);
  all.insert(all.end(), programs.begin(), programs.end());
  std::map<std::string, std::vector<double>> ms, rss;
  std::map<std::string, std::string> failure;
  // One run each first, not counted: the font cache and the page cache are warm for all after it.
  for (const Program& p : all) Run(watcher, p);
  for (int round = 0; round < rounds; ++round) {
    for (const Program& p : all) {
      const Launch l = Run(watcher, p);
      if (!l.ok) {
        // One failed round is enough: a later good run does not clear the entry, and the rows go
        // missing.
        failure[p.name] = l.why;
        continue;
      }
      ms[p.name].push_back(l.ms);
      rss[p.name].push_back(l.rssKib);
    }
  }
  const double floorMs = Median(ms[floor.name]);
  const double floorRss = Median(rss[floor.name]);
  const std::string n = " (median of " + std::to_string(rounds) + ")";
  for (const Program& p : programs) {
    if (failure.count(p.name) || failure.count(floor.name) || ms[p.name].empty()) {
      const std::string why = failure.count(p.name) ? failure[p.name] : failure[floor.name];
      rows.push_back(Missing(p.name + " start-up, exec to window shown", why));
      rows.push_back(Missing(p.name + " idle resident memory", why));
      continue;
    }
    const double m = Median(ms[p.name]);
    const double r = Median(rss[p.name]);
    // For example, 214 ms against a floor of 200 ms gives 1.07, within the limit of 1.10.
    rows.push_back(Ratio(p.name + " start-up, exec to window shown" + n, Ms(m),
                         "Qt dialog " + Ms(floorMs), m / floorMs, 1.10));
    rows.push_back(Ratio(p.name + " idle resident memory" + n, Kib(r), "Qt dialog " + Kib(floorRss),
                         r / floorRss, 1.10));
    for (const WindowFloor& w : windowFloors) {
      if (w.program != p.name) continue;
      const std::string& f = w.floor.name;
      // A failed window floor costs only its own comparison; the program's rows against the common
      // floor stand.
      if (failure.count(f) || ms[f].empty()) {
        rows.push_back(Missing(p.name + " start-up against " + f, failure[f]));
        continue;
      }
      const double wm = Median(ms[f]);
      const double wr = Median(rss[f]);
      rows.push_back(Ratio(p.name + " start-up, exec to window shown" + n, Ms(m), f + " " + Ms(wm),
                           m / wm, 1.10));
      rows.push_back(
          Ratio(p.name + " idle resident memory" + n, Kib(r), f + " " + Kib(wr), r / wr, 1.10));
    }
  }
  return rows;
}

}  // namespace bench
