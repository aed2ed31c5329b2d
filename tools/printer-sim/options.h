// The command line of the virtual printer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/printer-sim/hex.h"

namespace printersim {

// The 16 characters that follow 1F 1B 1F 03 04 05 06 10 in the network-setup preamble, as the
// printers leave the factory. The printer keeps its own copy: it must not share a mistake with a
// tool that configures it.
inline constexpr std::string_view kDefaultGuard = "TQ-NETCFG-GUARD1";
inline constexpr std::size_t kGuardLength = 16;
// The model with the 58 mm head; the others print 80 mm.
inline constexpr std::string_view kNarrowModel = "VUV58 Adireru";
// The one model that takes the long setup forms on the print port.
inline constexpr std::string_view kLongFormModel = "RIR80 Evudeva";

enum class CjkSet { kGbk, kBig5 };

struct Options {
  // Loopback unless asked: a printer that anybody on the network can fill is opened on purpose.
  // In a network namespace of its own (--netns-apply) it stands for a network printer: every
  // address of that namespace.
  std::string bind;
  std::uint16_t port_print = 9100;   // 0: not served
  std::uint16_t port_config = 4000;  // 0: not served
  std::string log_path = "-";
  bool pty = false;
  Bytes status = {0x14, 0x00, 0x00, 0x00};
  std::vector<std::string> controls;  // Unix socket paths; "-" is standard input
  bool refuse = false;
  bool no_read = false;
  bool record_only =
      false;  // no interpreter: bytes are logged and status answered, nothing printed
  bool delay_acks = false;
  std::optional<std::size_t> close_after;
  unsigned reply_delay_ms = 0;
  std::optional<std::size_t> reply_bytes;
  std::string model = "VUV58 Adireru";
  std::string guard = std::string(kDefaultGuard);
  std::string netns_apply;  // interface name; empty: only log what would change
  unsigned reboot_ms = 500;
  CjkSet cjk = CjkSet::kGbk;
  std::string paper_dir;  // empty: no pictures
  bool paper_window = false;
  bool paper_json = false;              // a .json of the items beside each picture
  std::string render;                   // a captured stream to print offline ("-": standard input)
  std::uint64_t log_max = 64ull << 20;  // bytes of the log before it is rotated
  std::uint64_t paper_max = 256ull << 20;  // bytes of pictures kept in the paper directory
  bool help = false;

  int WidthDots() const { return model == kNarrowModel ? 384 : 576; }
  bool LongForms() const { return model == kLongFormModel; }
  std::uint16_t SetupPort() const { return LongForms() ? port_print : port_config; }
};

// Options or an error text naming the option at fault.
std::variant<Options, std::string> ParseOptions(const std::vector<std::string_view>& args);

// Empty when the text is usable as a guard, else what is wrong with it.
std::string CheckGuard(std::string_view guard);

const char* UsageText();

}  // namespace printersim
