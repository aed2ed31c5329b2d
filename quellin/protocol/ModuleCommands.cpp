/*
 * Builds each setting command as one byte vector, head first and text after; the two public
 * builders differ only in the function byte they pass to BuildSetting.
 */
#include "quellin/protocol/ModuleCommands.h"

namespace quellin {

namespace {

constexpr std::uint8_t kUS = 0x1F;
constexpr std::uint8_t kDC1 = 0x11;
constexpr std::uint8_t kSetName = 0x08;
constexpr std::uint8_t kSetPassword = 0x09;

Bytes BuildSetting(std::uint8_t function, std::span<const std::uint8_t> text) {
  Bytes out;
  out.reserve(kSettingHeadSize + text.size());
  out.push_back(kUS);
  out.push_back(kDC1);
  out.push_back(function);
  // Only the low byte is kept: 255 bytes give FF, but 256 would give 00 with all 256 bytes still
  // following.
  out.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

}  // namespace

Bytes BuildNameSetCommand(std::span<const std::uint8_t> name) {
  return BuildSetting(kSetName, name);
}

Bytes BuildPasswordSetCommand(std::span<const std::uint8_t> password) {
  return BuildSetting(kSetPassword, password);
}

}  // namespace quellin
