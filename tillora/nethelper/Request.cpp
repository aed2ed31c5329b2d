/*
 * Turns the argument words into a Request or an error text, and separately judges the facts of the
 * named link. ParseRequest goes through verb, word count, interface name, address and lifetime,
 * and stops at the first fault. It fills a local Request and hands it over only at the end, so a
 * half-read one never reaches the caller.
 */
#include "tillora/nethelper/Request.h"

#include <cctype>

namespace tillora {

namespace nethelper {
namespace {

// Returns false so that a check can fail and leave in one statement; clearing the request keeps it
// from standing beside an error.
bool Fail(Parsed* p, std::string why) {
  p->request.reset();
  p->error = std::move(why);
  return false;
}

// Decimal digits only, no sign, no blanks, at most `max`.
std::optional<std::uint32_t> Number(const std::string& text, std::uint32_t max) {
  // Ten digits always fit the 64-bit sum, and the limit is tested before narrowing, so 4294967296
  // is refused instead of wrapping to 0.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > max) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// Four decimal fields of 0-255 without leading zeros (which some readers take as octal).
std::optional<std::array<std::uint8_t, 4>> Dotted(const std::string& text) {
  std::array<std::uint8_t, 4> out{};
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t dot = text.find('.', start);
    // The first three fields must end in a dot and the fourth must not: "1.2.3" fails at the third
    // field, "1.2.3.4.5" at the fourth.
    if ((i < 3) != (dot != std::string::npos)) return std::nullopt;
    const std::string part = text.substr(start, i < 3 ? dot - start : std::string::npos);
    if (part.size() > 1 && part[0] == '0') return std::nullopt;
    const auto v = Number(part, 255);
    if (!v) return std::nullopt;
    out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(*v);
    // After the fourth field dot is npos and this wraps to 0, but the loop ends before start is
    // read again.
    start = dot + 1;
  }
  return out;
}

// Linux names hold at most 15 characters. The helper puts the name into a /proc path, so a slash
// or ".." could lead elsewhere, and a colon separates name and mark in an address label.
bool ValidIfname(const std::string& name) {
  if (name.empty() || name.size() > 15 || name == "." || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F || c == '/' || c == ':') return false;
  }
  return true;
}

bool ParseAddress(const std::string& text, Request* r, Parsed* p) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return Fail(p, "\"" + text + "\" is not A.B.C.D/PREFIX");
  const auto address = Dotted(text.substr(0, slash));
  if (!address) return Fail(p, "\"" + text.substr(0, slash) + "\" is not an IPv4 address");
  const auto prefix = Number(text.substr(slash + 1), 32);
  if (!prefix || *prefix < kMinPrefix || *prefix > kMaxPrefix) {
    return Fail(p, "prefix length \"" + text.substr(slash + 1) + "\" is not " +
                       std::to_string(kMinPrefix) + " to " + std::to_string(kMaxPrefix));
  }
  const std::uint32_t v = (std::uint32_t{(*address)[0]} << 24) |
                          (std::uint32_t{(*address)[1]} << 16) |
                          (std::uint32_t{(*address)[2]} << 8) | (*address)[3];
  // The prefix check above keeps the shift between 2 and 24; a shift by 32 would be undefined. For
  // /24 the result is 0xFF.
  const std::uint32_t host = ~(0xFFFFFFFFu << (32 - *prefix));
  const std::string shown = text.substr(0, slash);
  if (v == 0) return Fail(p, shown + " is the unspecified address");
  if ((v >> 24) == 0) return Fail(p, shown + " lies in 0.0.0.0/8, which names this host only");
  if ((v >> 24) == 127) return Fail(p, shown + " is a loopback address");
  if ((v >> 28) == 0xE) return Fail(p, shown + " is a multicast address");
  if ((v >> 28) == 0xF) return Fail(p, shown + " is a reserved or broadcast address");
  if ((v & host) == host) {
    return Fail(p,
                shown + " is the broadcast address of its /" + std::to_string(*prefix) + " subnet");
  }
  r->address = *address;
  r->prefixLength = static_cast<int>(*prefix);
  return true;
}

}  // namespace

Parsed ParseRequest(const std::vector<std::string>& args) {
  Parsed p;
  Request r;
  if (args.empty()) {
    Fail(&p, "no request");
    return p;
  }
  const std::string& verb = args[0];
  std::size_t expected = 0;
  if (verb == "add") {
    r.verb = Verb::Add;
    expected = 4;
  } else if (verb == "remove") {
    r.verb = Verb::Remove;
    expected = 3;
  } else if (verb == "flush-arp") {
    r.verb = Verb::FlushArp;
    expected = 2;
  } else {
    Fail(&p, "unknown request \"" + verb + "\"");
    return p;
  }
  // The expected count includes the verb, hence the minus one in the message. The fixed indexes
  // into args below depend on this test.
  if (args.size() != expected) {
    Fail(&p, "\"" + verb + "\" takes " + std::to_string(expected - 1) + " arguments, not " +
                 std::to_string(args.size() - 1));
    return p;
  }
  if (!ValidIfname(args[1])) {
    Fail(&p, "\"" + args[1] + "\" is not an interface name");
    return p;
  }
  r.ifname = args[1];
  // The verb is tested first because flush-arp has no args[2]. ParseAddress has already stored the
  // error when it returns false.
  if (r.verb != Verb::FlushArp && !ParseAddress(args[2], &r, &p)) return p;
  if (r.verb == Verb::Add) {
    const auto lifetime = Number(args[3], kMaxLifetime);
    if (!lifetime || *lifetime < kMinLifetime) {
      Fail(&p, "lifetime \"" + args[3] + "\" is not " + std::to_string(kMinLifetime) + " to " +
                   std::to_string(kMaxLifetime) + " seconds");
      return p;
    }
    r.lifetimeSeconds = *lifetime;
  }
  p.request = r;
  return p;
}

// Existence comes first, since default facts would otherwise read as "not an Ethernet interface".
// Wireless needs its own flag because such links usually report the Ethernet type too.
std::string CheckLink(const std::string& ifname, const LinkFacts& facts) {
  if (!facts.exists) return "no interface is named \"" + ifname + "\"";
  if (facts.loopback) return ifname + " is a loopback interface";
  if (facts.arpType != 1) return ifname + " is not an Ethernet interface";
  if (facts.wireless) return ifname + " is a wireless interface";
  return {};
}

}  // namespace nethelper

}  // namespace tillora
