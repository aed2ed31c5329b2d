/*
 * Pins the bytes of the network set-up commands: the preamble with its guard text, the long and
 * short forms that set an address or an id, and the confirmation text in GBK. The guard check and
 * the preamble builder must agree, since a guard that ValidateConfigGuard refuses has to give an
 * empty preamble.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text_codec.h"
#include "tillora/protocol/NetConfig.h"

using namespace tillora;

namespace {

const Bytes kPreambleHead{0x1F, 0x1B, 0x1F, 0x03, 0x04, 0x05, 0x06, 0x10};

// Eight head bytes and sixteen guard characters make 24. The size is asserted before the iterators
// step eight bytes in.
TEST(ConfigPreamble, IsHeadThenTheSixteenGuardCharacters) {
  const std::string guard = "0123456789abcdef";
  const Bytes p = BuildConfigPreamble(guard);
  ASSERT_EQ(p.size(), 24u);
  EXPECT_EQ(Bytes(p.begin(), p.begin() + 8), kPreambleHead);
  EXPECT_EQ(std::string(p.begin() + 8, p.end()), guard);

  ASSERT_EQ(kConfigPreamble.size(), 24u);
  EXPECT_EQ(Bytes(kConfigPreamble.begin(), kConfigPreamble.begin() + 8), kPreambleHead);
  EXPECT_EQ(std::string(kConfigPreamble.begin() + 8, kConfigPreamble.end()), kDefaultConfigGuard);
}

TEST(ConfigGuard, DefaultIsValid) {
  EXPECT_EQ(kDefaultConfigGuard.size(), 16u);
  EXPECT_EQ(ValidateConfigGuard(kDefaultConfigGuard), std::nullopt);
}

// Space (0x20) and tilde (0x7E) are the accepted ends of the range, with tab and 0x7F just outside
// it. Length is counted in bytes, so the guard ending in a two-byte UTF-8 letter passes the length
// check and fails on its characters.
TEST(ConfigGuard, RejectsWrongLengthAndUnprintableCharacters) {
  struct Case {
    std::string guard;
    const char* mustMention;  // nullptr: valid
  };
  for (const Case& c : {
           Case{"                ", nullptr}, Case{"~~~~~~~~~~~~~~~~", nullptr},
           Case{"", "exactly 16"}, Case{"short", "exactly 16"},
           Case{"seventeen chars!!", "exactly 16"},
           Case{std::string("abcdefgh\tjklmnop"), "printable ASCII"},
           Case{std::string("abcdefgh\x7Fjklmnop"), "printable ASCII"},
           Case{std::string(15, 'A') + '\0', "printable ASCII"},
           Case{"ABCDEFGHIJKLMN\xC3\xA9", "printable ASCII"},  // 16 bytes, last two not ASCII
       }) {
    const auto error = ValidateConfigGuard(c.guard);
    if (c.mustMention == nullptr) {
      EXPECT_EQ(error, std::nullopt) << c.guard;
      EXPECT_EQ(BuildConfigPreamble(c.guard).size(), 24u);
    } else {
      ASSERT_TRUE(error.has_value()) << c.guard;
      EXPECT_NE(error->find(c.mustMention), std::string::npos) << *error;
      // A preamble that could carry a wrong guard is never built.
      EXPECT_TRUE(BuildConfigPreamble(c.guard).empty()) << c.guard;
    }
  }
}

TEST(SetAddress, LongAndShortFormsKeepZeroFields) {
  EXPECT_EQ(BuildSetAddressLong(192, 168, 1, 87),
            (Bytes{0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x50, 0xC0, 0xA8, 0x01, 0x57}));
  EXPECT_EQ(BuildSetAddressLong(10, 0, 0, 0),
            (Bytes{0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x50, 0x0A, 0x00, 0x00, 0x00}));
  EXPECT_EQ(BuildSetAddressShort(10, 0, 0, 0), (Bytes{0x1B, 0x1F, 0x22, 0x0A, 0x00, 0x00, 0x00}));
  EXPECT_EQ(BuildSetAddressShort(255, 255, 255, 255),
            (Bytes{0x1B, 0x1F, 0x22, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// The long id form has 0x44 where the address form has 0x50, and puts 00 CA before the four
// fields. The short forms differ just in their third byte, 0x33 against 0x22.
TEST(SetId, LongAndShortForms) {
  EXPECT_EQ(BuildSetIdLong(10, 0, 255, 7),
            (Bytes{0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x44, 0x00, 0xCA, 0x0A, 0x00, 0xFF, 0x07}));
  EXPECT_EQ(BuildSetIdLong(0, 0, 0, 0),
            (Bytes{0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x44, 0x00, 0xCA, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(BuildSetIdShort(1, 2, 3, 4), (Bytes{0x1B, 0x1F, 0x33, 0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(BuildSetIdShort(5, 0, 0, 9), (Bytes{0x1B, 0x1F, 0x33, 0x05, 0x00, 0x00, 0x09}));
}

// Four Chinese characters at two bytes each, "IP", nine dots and the exclamation mark make the 20
// bytes.
TEST(ResetIpConfirmation, IsTheChineseTextInGbk) {
  ASSERT_EQ(kResetIpConfirmation.size(), 20u);
  EXPECT_EQ(kResetIpConfirmation, platform::ToGbk("重设IP成功.........!"));
  EXPECT_EQ(kResetIpConfirmation.back(), 0x21);  // no line end follows
}

}  // namespace
