// The inputs of every procedure, as plain values: what a front-end read from its controls or its
// command line. Addresses have the first dotted field in the most significant byte; texts are
// UTF-8 (the procedures turn them into the printer's GBK bytes).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tillora/links/PrinterLink.h"

namespace tillora {

// Which port, and on the network which printer. A blank address (no field given) is told apart
// from 0.0.0.0 typed in full: some procedures answer the two differently.
struct PortRequest {
  PortChoice port;            // kind, address, COM name and rate, LPT name
  bool addressBlank = false;  // Enet: no field of the printer's address given
};

// The range of the repeat count (not 65535: the window has always accepted up to 65565).
inline constexpr std::int32_t kRepeatMin = 1;
inline constexpr std::int32_t kRepeatMax = 65565;

// The text (or its hexadecimal bytes) printed repeat times. A repeat outside the range sends no
// job (the link is still opened).
struct TextPrintRequest {
  PortRequest port;
  std::string content;
  bool hex = false;
  std::int32_t repeat = 1;
};

// A fixed device command: the cut, the drawer kick.
struct CommandRequest {
  PortRequest port;
};

// symbology: the row of kBarcodeSymbologies (the window's list order); out of range: none chosen.
struct BarcodeRequest {
  PortRequest port;
  int symbology = -1;
  std::string data;
  bool hex = false;
};

struct BarHeightRequest {
  PortRequest port;
  std::uint8_t height = 0;
};

// The Traditional Chinese test page, dated by the clock's local time. The window has never told a
// page that could not be sent for want of a link (the page is simply not printed); a front-end
// that must say why sets tellNotOpened and gets the command delivery's words with the reason.
struct TestPageRequest {
  PortRequest port;
  bool tellNotOpened = false;
};

// 0 Default, 1 ring when out of paper, 2 ring on printing and when out of paper.
struct DrawerModeRequest {
  PortRequest port;
  std::int32_t mode = 0;
};

// A connection to port 9100 is the whole test, whatever the model and the chosen port kind.
struct ConnectTestRequest {
  std::uint32_t printer = 0;
  bool printerBlank = false;
};

// model: the model text as chosen (only the long-form model's exact text speaks the long forms).
// A blank printer address seeks the printer at its factory default address; a blank new address
// keeps the printer in the computer's subnet, at .253.
struct SetIpRequest {
  std::string model;
  std::uint32_t printer = 0;
  bool printerBlank = true;
  std::uint32_t newAddress = 0;
  bool newBlank = true;
};

// id: the last four bytes of the printer's new Ethernet ID.
struct SetIdRequest {
  std::string model;
  std::uint32_t printer = 0;
  bool printerBlank = true;
  std::array<std::uint8_t, 4> id{};
  bool idBlank = true;
};

// The status port of a network printer (port 4000), whatever port kind is chosen.
struct StatusRequest {
  std::uint32_t printer = 0;
};

}  // namespace tillora
