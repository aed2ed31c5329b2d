// The module's command bytes, the baud text, the answer's wording and the state table: pure code.
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/text_codec.h"
#include "quellin/protocol/BaudRate.h"
#include "quellin/protocol/ModuleAnswer.h"
#include "quellin/protocol/ModuleCommands.h"
#include "quellin/shell/WindowRules.h"
#include "tests/support/bytes.h"

using namespace quellin;

namespace {

using testbytes::Ascii;
using testbytes::Concat;

TEST(ModuleCommands, SettingsAreHeadWithByteCountModulo256ThenEveryByte) {
  const Bytes b21 = Ascii(std::string(21, 'N'));
  const Bytes b11 = Ascii("12345678901");
  Bytes b300(300);
  // The factor 7 shares no divisor with 256, so the pattern repeats only after 256 bytes and a
  // lost or swapped byte shows up.
  for (std::size_t i = 0; i < b300.size(); ++i) b300[i] = static_cast<std::uint8_t>(i * 7);
  Bytes b256(256, 'x');
  const Bytes twoChinese = platform::ToGbk("蓝牙");  // two double-byte characters
  ASSERT_EQ(twoChinese.size(), 4u);

  const struct {
    const char* what;
    bool name;
    Bytes text;
    // The expected fourth byte, written out by hand: 300 bytes give 300 - 256 = 44 = 2C, and 256
    // bytes give 00.
    std::uint8_t length;
  } cases[] = {
      {"ABC", true, Ascii("ABC"), 0x03},
      {"empty name", true, {}, 0x00},
      {"four digits", false, Ascii("1234"), 0x04},
      {"empty password", false, {}, 0x00},
      {"21-byte name", true, b21, 0x15},
      {"11-byte password", false, b11, 0x0B},
      {"300-byte name", true, b300, 0x2C},
      {"300-byte password", false, b300, 0x2C},
      {"256 bytes wrap to zero", true, b256, 0x00},
      {"two double-byte characters", true, twoChinese, 0x04},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes got = c.name ? BuildNameSetCommand(c.text) : BuildPasswordSetCommand(c.text);
    // The cast is needed: choosing between the two codes at run time gives an int, which a braced
    // list of bytes does not accept without one.
    const Bytes head = {0x1F, 0x11, static_cast<std::uint8_t>(c.name ? 0x08 : 0x09), c.length};
    // All of the text must follow the head, even where the wrapped length byte counts fewer bytes
    // than are there.
    EXPECT_EQ(got, Concat({head, c.text}));
  }
  EXPECT_EQ(BuildNameSetCommand(Ascii("ABC")), (Bytes{0x1F, 0x11, 0x08, 0x03, 0x41, 0x42, 0x43}));
  EXPECT_EQ(BuildNameSetCommand({}), (Bytes{0x1F, 0x11, 0x08, 0x00}));
  // The head is 1F 11, the command code and the length byte; the query below has no length byte
  // and is three bytes long.
  EXPECT_EQ(kSettingHeadSize, 4u);
  EXPECT_EQ(Bytes(kPairingPasswordQuery.begin(), kPairingPasswordQuery.end()),
            (Bytes{0x1F, 0x11, 0x0A}));
}

TEST(ModuleCommands, NameAndPasswordTextsGoOutInGbk) {
  // The edits hold UTF-8; the module takes GBK, a character it cannot hold becoming '?'.
  EXPECT_EQ(BuildNameSetCommand(platform::ToGbk("打印机")),
            (Bytes{0x1F, 0x11, 0x08, 0x06, 0xB4, 0xF2, 0xD3, 0xA1, 0xBB, 0xFA}));
  // The euro sign takes one byte here, 80, so the length is 3.
  EXPECT_EQ(BuildPasswordSetCommand(platform::ToGbk("12€")),
            (Bytes{0x1F, 0x11, 0x09, 0x03, '1', '2', 0x80}));
  // The length counts bytes after conversion: the emoji's four UTF-8 bytes shrink to one '?',
  // which makes 2 and not 5.
  EXPECT_EQ(BuildNameSetCommand(platform::ToGbk("a😀")), (Bytes{0x1F, 0x11, 0x08, 0x02, 'a', '?'}));
}

// The text must match as a whole: a space on either side or a digit too many ("1152000") falls
// back to 9600, as does a rate outside the known five, such as 57600.
TEST(BaudRate, KnownTextsGiveTheirRatesAnythingElse9600) {
  const struct {
    const char* text;
    std::uint32_t rate;
  } cases[] = {
      {"4800", 4800},     {"9600", 9600},    {"19200", 19200},  {"38400", 38400},
      {"115200", 115200}, {"57600", 9600},   {"", 9600},        {"9600 ", 9600},
      {" 19200", 9600},   {"115200 ", 9600}, {"1152000", 9600}, {"abc", 9600},
  };
  for (const auto& c : cases) {
    // The quotes make leading and trailing spaces visible in a failure message.
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(BaudRateFromText(c.text), c.rate);
  }
}

TEST(ModuleAnswer, TextAndHexOfWhatCameOrThatNothingCame) {
  EXPECT_EQ(DescribeModuleAnswer(Ascii("1234"), 1000),
            "The Bluetooth module answered (4 bytes).\nText: 1234\nHexadecimal: 31 32 33 34");
  // Control bytes stay in the hexadecimal line but cannot break up the text line.
  EXPECT_EQ(DescribeModuleAnswer(Bytes{0x1F, 0x11, 0x0A, 0x00, '9', '\n', 0x7F}, 1000),
            "The Bluetooth module answered (7 bytes).\nText: ....9..\n"
            "Hexadecimal: 1F 11 0A 00 39 0A 7F");
  // The text line is decoded as GBK, so these two bytes show as one character.
  EXPECT_EQ(DescribeModuleAnswer(Bytes{0xC0, 0xB6}, 1000),
            "The Bluetooth module answered (2 bytes).\nText: 蓝\nHexadecimal: C0 B6");
  EXPECT_EQ(DescribeModuleAnswer({}, 1000), "The Bluetooth module did not answer within 1 second.");
  // Five bytes over the limit: the count in the message stays the full 1029 while only 1024 are
  // shown.
  const std::string longText = DescribeModuleAnswer(Bytes(kAnswerShownMax + 5, 'x'), 1000);
  EXPECT_NE(longText.find("(1029 bytes, the first 1024 shown)"), std::string::npos) << longText;
  // The line break right after the last 'x' proves that the text line stops at the limit.
  EXPECT_NE(longText.find("Text: " + std::string(kAnswerShownMax, 'x') + "\n"), std::string::npos);
  EXPECT_EQ(HexPairs(Bytes{0x00, 0xAB, 0xFF}), "00 AB FF");
  EXPECT_EQ(HexPairs({}), "");
}

// The port can be chosen only while disconnected, and commands work only while connected. A USB
// link whose open failed follows the same rules as an open one, so its commands stay enabled. The
// baud choice is hidden for both USB states.
TEST(WindowRules, EachStateHasItsButtonTextEnablesAndBaudVisibility) {
  const struct {
    LinkView view;
    // The spaces around " Disconnect " belong to the expected text.
    std::string text;
    bool commands, combos, baud;
  } rows[] = {
      {LinkView::Disconnected, "Connection", false, true, true},
      {LinkView::ConnectedSerial, " Disconnect ", true, false, true},
      {LinkView::ConnectedUsb, " Disconnect ", true, false, false},
      {LinkView::ConnectedUsbOpenFailed, " Disconnect ", true, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const WindowRules r = RulesFor(row.view);
    EXPECT_EQ(r.connectionText, row.text);
    EXPECT_EQ(r.commandsEnabled, row.commands);
    EXPECT_EQ(r.portChoiceEnabled, row.combos);
    EXPECT_EQ(r.baudShown, row.baud);
  }
}

}  // namespace
