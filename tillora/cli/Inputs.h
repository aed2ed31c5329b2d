// What the command line is given, read and checked before anything is opened: printer addresses,
// Ethernet IDs, the model, the barcode symbology and its data, the port. Pure: no Qt, no OS.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tillora/hostnet/HostAdapterLogic.h"
#include "tillora/links/PortKind.h"
#include "tillora/protocol/Barcode.h"

namespace tillora::cli {

// "a.b.c.d", four decimal fields 0-255, no blanks, signs or leading zeros: an address typed in a
// script is taken as it reads, never guessed at. First field in the most significant byte.
std::optional<std::uint32_t> ParseAddress(std::string_view text);

// "a.b.c.d": the host side's own formatting.
using hostadapter::FormatDotted;

// Whether a printer can be given the address: a host address, not the network or broadcast
// address of its /24 (the printers take their subnet from the last field), not 0.x, loopback,
// multicast or reserved.
bool IsHostAddress(std::uint32_t address);

// "XX:XX:XX:XX": the last four bytes of an Ethernet ID, each exactly two hex digits.
std::optional<std::array<std::uint8_t, 4>> ParseEthernetId(std::string_view text);

// The model by its full name or the start of it, upper or lower case; a start that more than one
// name has, or none, gives nothing.
std::optional<std::size_t> ResolveModel(std::string_view text);

// The symbology by the window's combo text (either language), its label, or one of the names in
// the combo text's brackets ("EAN13" of "JAN13(EAN13)"), any case; '-' stands for '_'. The row
// without a symbology is not offered: it would send a barcode command the printer cannot draw.
const BarcodeSymbology* ResolveSymbology(std::string_view text);

// Whether the printer can draw the data in this symbology: the number of characters and the
// characters each one takes (digits only for UPC-A, EAN and ITF, the CODE39 and CODABAR sets, a
// code set selection first for CODE128). Data the printer cannot draw is refused before sending.
bool BarcodeDataDrawable(const BarcodeSymbology& row, std::span<const std::uint8_t> data);

// The baud rates the window's baud rate window offers.
inline constexpr std::array<std::uint32_t, 4> kBaudRates = {9600, 19200, 38400, 115200};
inline constexpr std::uint32_t kDefaultBaudRate = 9600;

// --port as typed: enet:ADDRESS, com:NAME[:BAUD], lpt:NAME, usb (the kind in any case). For COM
// the last ':' followed only by digits starts the rate.
struct PortOption {
  PortKind kind = PortKind::Enet;
  std::optional<std::uint32_t> address;  // Enet: none when not given
  std::string name;                      // COM, LPT: the window's names or a /dev path
  std::uint32_t baudRate = kDefaultBaudRate;
};

// Which part of a --port text was wrong.
enum class PortProblem { None, Kind, Address, Name, BaudRate };

struct PortParse {
  PortOption option;
  PortProblem problem = PortProblem::None;
};
PortParse ParsePortOption(std::string_view text);

}  // namespace tillora::cli

namespace tillora::cli {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF): the printer gets the text in GBK, and a malformed byte would become a '?'.
bool IsUtf8(std::string_view text);

// The drawer/buzzer mode by number (0 default, 1 ring when out of paper, 2 ring on printing and
// when out of paper) or by name ("default", "ring-paperless", "ring-print-paperless").
std::optional<std::int32_t> ParseDrawerMode(std::string_view text);

}  // namespace tillora::cli
