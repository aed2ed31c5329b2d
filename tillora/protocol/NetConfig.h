// Network configuration commands: the guard preamble, set-address and set-ID in both forms, and
// the text the printer prints after a new address was confirmed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tillora/protocol/Bytes.h"

namespace tillora {

// 16 printable ASCII characters that mark a configuration command as this tool's own.
inline constexpr std::string_view kDefaultConfigGuard = "TQ-NETCFG-GUARD1";
inline constexpr std::size_t kConfigGuardLength = 16;

// None when text can serve as the guard, otherwise an English text naming what is wrong.
std::optional<std::string> ValidateConfigGuard(std::string_view text);

// US ESC US 03 04 05 06 DLE, then the 16 guard characters: 24 bytes. An invalid guard gives no
// bytes at all, so that a wrong preamble can never reach a printer.
Bytes BuildConfigPreamble(std::string_view guard);

// The preamble with the default guard, sent before the long forms.
extern const Bytes kConfigPreamble;

// US ESC US 91 00 'I' 'P' a b c d: the new address as four numbers, first field first.
Bytes BuildSetAddressLong(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);
// ESC US 22 a b c d.
Bytes BuildSetAddressShort(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);

// US ESC US 91 00 'I' 'D' 00 CA i1 i2 i3 i4: the Ethernet ID is 00 CA followed by the four bytes.
Bytes BuildSetIdLong(std::uint8_t i1, std::uint8_t i2, std::uint8_t i3, std::uint8_t i4);
// ESC US 33 i1 i2 i3 i4.
Bytes BuildSetIdShort(std::uint8_t i1, std::uint8_t i2, std::uint8_t i3, std::uint8_t i4);

// "重设IP成功.........!" in GBK, 20 bytes, no line end.
inline const Bytes kResetIpConfirmation{0xD6, 0xD8, 0xC9, 0xE8, 0x49, 0x50, 0xB3, 0xC9, 0xB9, 0xA6,
                                        0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x21};

}  // namespace tillora
