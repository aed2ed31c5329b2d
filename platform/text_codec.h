// Text in the printers' code pages: GBK out, GBK and Big5 in, over glibc iconv.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// UTF-8 to GBK. A character GBK cannot encode becomes one '?', as does each byte of malformed
// UTF-8; nothing is dropped and nothing throws.
std::vector<std::uint8_t> ToGbk(std::string_view utf8);

// To UTF-8. A byte sequence the code page does not define becomes U+FFFD.
std::string GbkToUtf8(std::span<const std::uint8_t> gbk);
std::string Big5ToUtf8(std::span<const std::uint8_t> big5);

// The index of the character (code point; a malformed UTF-8 byte counts as one) of utf8 whose GBK
// bytes in ToGbk(utf8) hold byteOffset. An offset at or past the end gives the character count.
std::size_t GbkOffsetToCharIndex(std::string_view utf8, std::size_t byteOffset);

}  // namespace platform
