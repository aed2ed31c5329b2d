// One command of the command line, as given (texts) and as checked (values): a single command
// from the options, or one step of a batch row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "tillora/cli/Inputs.h"
#include "tillora/protocol/Barcode.h"
#include "tillora/protocol/TextPrint.h"

namespace tillora::cli {

enum class Verb {
  Print,
  Cut,
  Drawer,
  Barcode,
  TestPage,
  DrawerMode,
  Status,
  ConnectTest,
  SetIp,
  SetId,
  Host,
  Ports,
  BtName,
  BtPassword,
  BtAsk,
};

// The name of the command on the command line and in the JSON objects ("set-ip").
const char* VerbName(Verb verb);

// What was typed, before any check. Empty optionals: not given.
struct JobInput {
  Verb verb = Verb::Cut;
  std::optional<std::string> port;     // --port
  std::optional<std::string> model;    // --model
  std::string text;                    // print: the text; bt-name, bt-password: the name or PIN
  bool hex = false;                    // print, barcode
  std::int64_t repeat = 1;             // print
  std::string symbology;               // barcode
  std::string data;                    // barcode
  std::optional<std::int64_t> height;  // barcode --height
  std::string mode;                    // drawer-mode
  std::optional<std::string> printer;  // set-ip, set-id --printer
  std::string newAddress;              // set-ip
  std::string id;                      // set-id
  bool watch = false;                  // status --watch
};

// The same, checked: every value a procedure takes.
struct Job {
  Verb verb = Verb::Cut;
  PortOption port;
  std::size_t model = 0;  // index into kModelNames
  std::string text;
  bool hex = false;
  std::int32_t repeat = 1;
  const BarcodeSymbology* symbology = nullptr;
  std::string data;
  std::optional<std::uint8_t> height;
  std::int32_t drawerMode = 0;
  std::optional<std::uint32_t> printer;  // none: the factory default search (set-ip)
  std::uint32_t newAddress = 0;
  std::array<std::uint8_t, 4> id{};
  bool watch = false;
};

// A check that failed: the text to show (in the interface language of the moment).
struct Problem {
  std::string message;
};

// Checks everything that can be checked without the printer; a port name is checked against the
// device it names (it must exist and be of the kind the port kind opens). Nothing is opened.
std::optional<Problem> Check(const JobInput& input, Job& job);

}  // namespace tillora::cli
