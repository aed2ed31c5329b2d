// The text print job and the hexadecimal text of the content box: space- and CR LF-separated
// groups, one byte each. Input is the content's bytes as the printer gets them (GBK, CR LF breaks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tillora/protocol/Bytes.h"

namespace tillora {

// The byte of one group: only the last two characters count, each by v(c) (c - 48 up to '9',
// c - 55 up to 'F', c - 87 above; bytes 128-255 count as below '9'), taken modulo 256. Every input
// gives a byte, so text typed before HEX was ticked still parses. An empty group gives 00.
std::uint8_t HexGroupByte(std::span<const std::uint8_t> group);

// One byte per group. A CR without LF after it belongs to its group and the character after it is
// skipped; the text ends as if one space followed, so a group that ends in such a CR at the very
// end of the text never closes and gives nothing.
Bytes ParseHexText(std::span<const std::uint8_t> text);
Bytes ParseHexText(std::string_view text);

// Position (from 0) of the first character not allowed while HEX is ticked: allowed are 0-9, A-F,
// a-f, the space and the pair CR LF. For a CR without LF it is the position after the CR, which is
// the text's length when the CR is the last character.
std::optional<std::size_t> FindInvalidHexChar(std::span<const std::uint8_t> text);
std::optional<std::size_t> FindInvalidHexChar(std::string_view text);

// ESC @ (initialise), the body unchanged, LF (print the line).
Bytes BuildTextPrintCommand(std::span<const std::uint8_t> body);

}  // namespace tillora
