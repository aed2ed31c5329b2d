/*
 * Turns the command line into an Options value or a one-line error message. Two tables drive it:
 * one maps options that take a value to a handler that checks and stores it, the other maps flags
 * to the bool they set. ParseOptions walks the arguments once, splitting "--name=value" or taking
 * the next argument, and stops at the first error. Checks that involve several options come after
 * the walk, so the order of the arguments does not matter to them.
 */
#include "tools/printer-sim/options.h"

#include <charconv>
#include <functional>
#include <limits>
#include <map>

namespace printersim {

namespace {

// Bounds both the bytes given to --status and the count given to --reply-bytes; the messages of
// both spell the number out, so change them together.
constexpr std::size_t kMaxStatusBytes = 16;

// Accepts plain decimal digits only and leaves *out alone on failure. The value is read in the
// widest type before it is compared with max, so 70000 is refused for a 16-bit port instead of
// wrapping to 4464.
template <typename T>
bool ParseNumber(std::string_view text, T max, T* out) {
  unsigned long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character that is not a digit, so the end must be checked: "12x"
  // would otherwise pass as 12.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
  if (v > static_cast<unsigned long long>(max)) return false;
  *out = static_cast<T>(v);
  return true;
}

// Port 0 stands for a port that is switched off, so "off", "none" and "0" all give the same
// result.
bool ParsePort(std::string_view text, std::uint16_t* out) {
  if (text == "off" || text == "none") {
    *out = 0;
    return true;
  }
  return ParseNumber<std::uint16_t>(text, 65535, out);
}

}  // namespace

// An empty result means the guard is acceptable; otherwise the text completes a sentence the
// caller begins, as in "bad --guard: must be...". Length is counted in bytes.
std::string CheckGuard(std::string_view guard) {
  if (guard.size() != kGuardLength) {
    return "must be exactly 16 characters long, not " + std::to_string(guard.size());
  }
  for (std::size_t i = 0; i < guard.size(); ++i) {
    // Compared as unsigned, so bytes from 0x80 up mean the same whether char is signed or not. The
    // position in the message counts from 1.
    const auto c = static_cast<unsigned char>(guard[i]);
    if (c < 0x20 || c > 0x7E) {
      return "may hold only printable ASCII characters; character " + std::to_string(i + 1) +
             " is not one";
    }
  }
  return {};
}

// The handlers return an empty string for success. A repeated option overwrites its earlier value,
// except --control, which adds to a list.
std::variant<Options, std::string> ParseOptions(const std::vector<std::string_view>& args) {
  Options o;
  using Handler = std::function<std::string(std::string_view)>;
  // Builds a handler for a numeric option, with the type taken from the destination. The
  // destination pointer is captured by value because the handler runs long after this call has
  // returned; what it points to must still be alive then.
  auto number = [](auto* out, auto max, const char* what) {
    return Handler([out, max, what](std::string_view v) -> std::string {
      using T = std::remove_pointer_t<decltype(out)>;
      T n{};
      if (!ParseNumber<T>(v, static_cast<T>(max), &n)) return std::string("bad ") + what;
      *out = n;
      return {};
    });
  };
  // These receive values that are copied into o only after they have parsed, so a bad number
  // leaves the option unset.
  std::size_t close_after = 0, reply_bytes = 0;
  bool public_bind = false;
  // The handlers refer to o and the locals above, so the table is usable only inside this call.
  const std::map<std::string_view, Handler> with_value = {
      {"--bind",
       [&](std::string_view v) {
         o.bind = v;
         return std::string();
       }},
      {"--port-print",
       [&](std::string_view v) {
         return ParsePort(v, &o.port_print) ? std::string() : std::string("bad --port-print");
       }},
      {"--port-config",
       [&](std::string_view v) {
         return ParsePort(v, &o.port_config) ? std::string() : std::string("bad --port-config");
       }},
      {"--log",
       [&](std::string_view v) {
         o.log_path = v;
         return std::string();
       }},
      {"--status",
       [&](std::string_view v) {
         auto b = ParseHexBytes(v);
         if (!b || b->size() > kMaxStatusBytes)
           return std::string("bad --status: 1 to 16 hex bytes");
         o.status = *b;
         return std::string();
       }},
      {"--control",
       [&](std::string_view v) {
         o.controls.emplace_back(v);
         return std::string();
       }},
      {"--close-after",
       [&](std::string_view v) {
         std::string e =
             number(&close_after, std::numeric_limits<std::size_t>::max(), "--close-after")(v);
         if (e.empty()) o.close_after = close_after;
         return e;
       }},
      {"--reply-delay", number(&o.reply_delay_ms, 600000u, "--reply-delay (0-600000 ms)")},
      {"--reply-bytes",
       [&](std::string_view v) {
         std::string e = number(&reply_bytes, kMaxStatusBytes, "--reply-bytes (0-16)")(v);
         if (e.empty()) o.reply_bytes = reply_bytes;
         return e;
       }},
      {"--model",
       [&](std::string_view v) {
         o.model = v;
         return std::string();
       }},
      {"--guard",
       [&](std::string_view v) {
         std::string e = CheckGuard(v);
         if (!e.empty()) return "bad --guard: " + e;
         o.guard = v;
         return std::string();
       }},
      {"--netns-apply",
       [&](std::string_view v) {
         // Linux interface names have at most 15 characters, as the 16-byte kernel field includes
         // the ending zero, and they cannot contain a slash.
         if (v.empty() || v.size() >= 16 || v.find('/') != v.npos)
           return std::string("bad --netns-apply: not an interface name");
         o.netns_apply = v;
         return std::string();
       }},
      {"--reboot-ms", number(&o.reboot_ms, 600000u, "--reboot-ms (0-600000)")},
      {"--cjk",
       [&](std::string_view v) {
         if (v == "gbk") {
           o.cjk = CjkSet::kGbk;
         } else if (v == "big5") {
           o.cjk = CjkSet::kBig5;
         } else {
           return std::string("bad --cjk: gbk or big5");
         }
         return std::string();
       }},
      {"--paper",
       [&](std::string_view v) {
         if (v.empty()) return std::string("bad --paper: empty directory name");
         o.paper_dir = v;
         return std::string();
       }},
      {"--render",
       [&](std::string_view v) {
         if (v.empty()) return std::string("bad --render: empty file name");
         o.render = v;
         return std::string();
       }},
      {"--log-max", number(&o.log_max, std::uint64_t{1} << 40, "--log-max (bytes)")},
      {"--paper-max", number(&o.paper_max, std::uint64_t{1} << 40, "--paper-max (bytes)")},
  };
  // --help is an ordinary flag here: a bad option beside it still returns its error, and showing
  // the usage text is left to the caller.
  const std::map<std::string_view, bool*> flags = {{"--pty", &o.pty},
                                                   {"--refuse", &o.refuse},
                                                   {"--no-read", &o.no_read},
                                                   {"--record-only", &o.record_only},
                                                   {"--delay-acks", &o.delay_acks},
                                                   {"--paper-window", &o.paper_window},
                                                   {"--paper-json", &o.paper_json},
                                                   {"--public", &public_bind},
                                                   {"--help", &o.help},
                                                   {"-h", &o.help}};

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg, value;
    bool inline_value = false;
    // Only the first '=' splits, so "--log=a=b" gives the name --log and the value "a=b". Short
    // options are not split.
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != arg.npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inline_value = true;
    }
    if (auto f = flags.find(name); f != flags.end()) {
      if (inline_value) return std::string(name) + " takes no value";
      *f->second = true;
      continue;
    }
    auto h = with_value.find(name);
    if (h == with_value.end()) return "unknown option " + std::string(arg);
    // An inline value counts even when empty: "--log=" passes an empty string to the handler
    // instead of consuming the next argument.
    if (!inline_value) {
      if (i + 1 >= args.size()) return std::string(name) + " needs a value";
      // Taken as it stands, even with a leading dash, since "-" is a valid value for --log and
      // --control. Moving i on keeps the loop from reading the value as an option.
      value = args[++i];
    }
    if (std::string e = h->second(value); !e.empty()) return e;
  }
  // Must come before the default address is filled in below, or --public alone would look like a
  // conflict with --bind.
  if (public_bind && !o.bind.empty()) return "--public and --bind exclude each other";
  if (o.record_only && (!o.paper_dir.empty() || o.paper_window))
    return "--record-only and --paper/--paper-window exclude each other";
  // An explicit --bind wins. Otherwise --public or --netns-apply listens on every address, and
  // with neither only the local machine can connect.
  if (o.bind.empty()) o.bind = (public_bind || !o.netns_apply.empty()) ? "0.0.0.0" : "127.0.0.1";
  if (o.paper_json && o.paper_dir.empty() && o.render.empty()) {
    return "--paper-json needs --paper DIR (or --render)";
  }
  // The handler checks only the upper limit; the lower one is tested here on the final value.
  if (o.log_max < 4096) return "bad --log-max: at least 4096 bytes";
  // Both ports may be 0, as two switched-off ports do not collide.
  if (o.port_print != 0 && o.port_print == o.port_config) {
    return "--port-print and --port-config must differ";
  }
  return o;
}

// The defaults and ranges in this text are typed by hand, so a change to a default or to a limit
// above has to be repeated here.
const char* UsageText() {
  return "usage: printer-sim [options]\n"
         "  --bind ADDR          IPv4 address to listen on (default 127.0.0.1; every address\n"
         "                       of its own namespace with --netns-apply)\n"
         "  --public             listen on every address (0.0.0.0), as a network printer does\n"
         "  --port-print N|off   print port (default 9100)\n"
         "  --port-config N|off  configuration and status port (default 4000)\n"
         "  --log FILE|-         event log (default -: standard output)\n"
         "  --pty                also serve a pty as a serial printer\n"
         "  --status HEX         status answered to ESC v (default 14000000)\n"
         "  --control PATH|-     control channel: Unix socket at PATH, - for standard input\n"
         "  --model TEXT         printer model (default \"VUV58 Adireru\")\n"
         "  --guard TEXT         the 16 guard characters of the setup preamble\n"
         "  --netns-apply IF     really apply address and ID changes to interface IF\n"
         "                       (only inside a network namespace of its own)\n"
         "  --reboot-ms N        pause after an address change (default 500)\n"
         "  --log-max BYTES      rotate the log file to FILE.1 beyond this size (default 64 MiB)\n"
         "paper:\n"
         "  --cjk gbk|big5       the printer's Chinese character set (default gbk)\n"
         "  --paper DIR          write each job (a connection, or up to a cut) as a PNG in DIR\n"
         "  --paper-max BYTES    pictures kept in DIR, oldest removed first (default 256 MiB)\n"
         "  --paper-window       show the paper roll in a window\n"
         "  --paper-json         also write each job's items as JSON beside its PNG\n"
         "  --render FILE|-      print a captured stream offline into --paper DIR (default .)\n"
         "  --record-only        record and answer, but do not read the jobs as paper\n"
         "faults:\n"
         "  --refuse             listen on no port\n"
         "  --no-read            accept connections but never read\n"
         "  --delay-acks         acknowledge received data late (no quick ACKs)\n"
         "  --close-after N      close a connection after N bytes\n"
         "  --reply-delay MS     answer ESC v late\n"
         "  --reply-bytes N      answer ESC v with only N bytes\n";
}

}  // namespace printersim
