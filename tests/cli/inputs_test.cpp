// What the command line accepts as addresses, IDs, models, symbologies, ports and CSV, and what
// it refuses before anything is opened.
#include "tillora/cli/Inputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tillora/cli/Csv.h"
#include "tillora/resources/models.h"

using namespace tillora;
using namespace tillora::cli;

TEST(CliInputs, AddressesAreReadStrictly) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> value;
  };
  const Case cases[] = {
      {"192.168.123.100", 0xC0A87B64u},
      {"0.0.0.0", 0u},
      {"255.255.255.255", 0xFFFFFFFFu},
      {"10.1.2.3", 0x0A010203u},
      {"10.1.2", {}},
      {"10.1.2.3.4", {}},
      {"10.1.2.256", {}},
      {"10.01.2.3", {}},
      {" 10.1.2.3", {}},
      {"10.1.2.3 ", {}},
      {"+10.1.2.3", {}},
      {"10..2.3", {}},
      {"", {}},
      {"a.b.c.d", {}},
      {"10.1.2.99999999999", {}},
      {"10.1.2.-1", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseAddress(c.text), c.value) << c.text;
}

TEST(CliInputs, NetworkBroadcastAndReservedAddressesAreNoHostAddresses) {
  EXPECT_TRUE(IsHostAddress(*ParseAddress("192.168.1.20")));
  EXPECT_TRUE(IsHostAddress(*ParseAddress("10.0.0.1")));
  for (const char* text : {"192.168.1.0", "192.168.1.255", "0.0.0.5", "127.0.0.1", "224.0.0.1",
                           "255.255.255.255", "240.1.1.1"})
    EXPECT_FALSE(IsHostAddress(*ParseAddress(text))) << text;
}

// Each byte needs exactly two digits. "a:1b:ff:000" has the same 11 characters and three colons as
// a good ID, so checking the length and the separators alone would let it through.
TEST(CliInputs, EthernetIdIsFourHexBytes) {
  EXPECT_EQ(ParseEthernetId("0a:1B:ff:00"), (std::array<std::uint8_t, 4>{0x0A, 0x1B, 0xFF, 0x00}));
  for (const char* text : {"", "0a:1b:ff", "0a:1b:ff:00:11", "0a-1b-ff-00", "0g:1b:ff:00",
                           "a:1b:ff:000", "0a:1b:ff:0"})
    EXPECT_FALSE(ParseEthernetId(text)) << text;
}

// The result is an index into kModelNames. A start counts only if it fits a single model: "RIR"
// gives 2, while the empty text, which begins every name, gives nothing.
TEST(CliInputs, ModelByNameOrUnambiguousStartAnyCase) {
  EXPECT_EQ(ResolveModel(kModelNames[2]), 2u);
  EXPECT_EQ(ResolveModel("rir80 evudeva"), 2u);
  EXPECT_EQ(ResolveModel("RIR"), 2u);
  EXPECT_EQ(ResolveModel("vuv58"), 0u);
  EXPECT_EQ(ResolveModel("RAD"), 1u);
  EXPECT_FALSE(ResolveModel("R"));  // RAD76 and RIR80
  EXPECT_FALSE(ResolveModel(""));
  EXPECT_FALSE(ResolveModel("RIR81"));
}

// Case and the hyphen do not matter, and a JAN name finds the same type as its EAN twin. An
// unknown name gives a null pointer, so the lines that read type rely on the name being found.
TEST(CliInputs, SymbologiesByTheirNames) {
  EXPECT_EQ(ResolveSymbology("upc-a")->type, 0x41);
  EXPECT_EQ(ResolveSymbology("EAN13")->type, 0x43);
  EXPECT_EQ(ResolveSymbology("jan8")->type, 0x44);
  EXPECT_EQ(ResolveSymbology("JAN13(EAN13)")->type, 0x43);
  EXPECT_EQ(ResolveSymbology("code128")->type, 0x49);
  EXPECT_EQ(ResolveSymbology("EAN13_JAN13")->type, 0x43);
  EXPECT_EQ(ResolveSymbology("Empty"), nullptr);
  EXPECT_EQ(ResolveSymbology("qr"), nullptr);
  EXPECT_EQ(ResolveSymbology(""), nullptr);
}

TEST(CliInputs, BarcodeDataTheSymbologyCanDraw) {
  struct Case {
    const char* symbology;
    const char* content;  // the window's content form: one token per byte
    bool drawable;
  };
  // The digit counts leave out the check digit: 11 for UPC_A, 12 for EAN13, 7 for EAN8. ITF draws
  // digits in pairs, so six pass and five do not. CODABAR needs its start and stop letters, and
  // CODE128 data must open with a code set choice, here 123 66.
  const Case cases[] = {
      {"UPC_A", "7 1 0 1 2 3 4 5 6 7 8", true},
      {"UPC_A", "7 1 0 1 2 3 4 5 6 7", false},
      {"UPC_A", "7 1 0 1 2 3 4 5 6 7 X", false},
      {"EAN13", "4 7 1 0 1 2 3 4 5 6 7 8", true},
      {"EAN8", "4 7 1 0 1 2 3", true},
      {"EAN8", "4 7 1 0 1 2 3 4 5", false},
      {"CODE39", "0 1 2 3 4", true},
      {"CODE39", "a", false},
      {"ITF", "1 2 3 4 5 6", true},
      {"ITF", "1 2 3 4 5", false},
      {"CODABAR", "A 1 2 3 4 5 6 A", true},
      {"CODABAR", "1 2 3", false},
      {"CODE128", "123 66 2 3 4 5 6", true},
      {"CODE128", "2 3 4 5 6", false},
      {"CODE128", "123 68 2", false},
  };
  for (const Case& c : cases) {
    const BarcodeSymbology* row = ResolveSymbology(c.symbology);
    // The row is dereferenced just below, so a name that is not found has to end the test here.
    ASSERT_NE(row, nullptr) << c.symbology;
    EXPECT_EQ(BarcodeDataDrawable(*row, ParseBarcodeData(std::string_view(c.content), false)),
              c.drawable)
        << c.symbology << " " << c.content;
  }
  // CODE39 accepts the digit 1, so only the length can be the reason for refusal: 256 is one more
  // than a single byte can count.
  const Bytes tooLong(256, '1');
  EXPECT_FALSE(BarcodeDataDrawable(*ResolveSymbology("CODE39"), tooLong));
}

TEST(CliInputs, PortOptions) {
  struct Case {
    const char* text;
    PortProblem problem;
    PortKind kind;
    const char* name;
    std::uint32_t baud;
  };
  // Text after the last colon of a com port is a baud rate only if it is a number: "usb-x:y" stays
  // whole as part of the name, while 12345 is taken as a rate and refused. Without a rate the
  // option holds 9600.
  const Case cases[] = {
      {"enet:10.1.2.1", PortProblem::None, PortKind::Enet, "", 9600},
      {"ENET:10.1.2.1", PortProblem::None, PortKind::Enet, "", 9600},
      {"enet:", PortProblem::Address, PortKind::Enet, "", 9600},
      {"enet:10.1.2", PortProblem::Address, PortKind::Enet, "", 9600},
      {"com:COM1", PortProblem::None, PortKind::Com, "COM1", 9600},
      {"com:COM2:115200", PortProblem::None, PortKind::Com, "COM2", 115200},
      {"com:/dev/serial/by-id/usb-x:y", PortProblem::None, PortKind::Com,
       "/dev/serial/by-id/usb-x:y", 9600},
      {"com:/dev/ttyUSB0:19200", PortProblem::None, PortKind::Com, "/dev/ttyUSB0", 19200},
      {"com:COM1:12345", PortProblem::BaudRate, PortKind::Com, "COM1", 9600},
      {"com:", PortProblem::Name, PortKind::Com, "", 9600},
      {"lpt:LPT1", PortProblem::None, PortKind::Lpt, "LPT1", 9600},
      {"lpt:", PortProblem::Name, PortKind::Lpt, "", 9600},
      {"usb", PortProblem::None, PortKind::Usb, "", 9600},
      {"usb:1", PortProblem::Kind, PortKind::Usb, "", 9600},
      {"tcp:10.1.2.1", PortProblem::Kind, PortKind::Enet, "", 9600},
      {"", PortProblem::Kind, PortKind::Enet, "", 9600},
  };
  for (const Case& c : cases) {
    const PortParse p = ParsePortOption(c.text);
    EXPECT_EQ(p.problem, c.problem) << c.text;
    // A refused text is compared by its problem alone; the kind, name and baud in such a row only
    // fill the columns.
    if (p.problem != PortProblem::None) continue;
    EXPECT_EQ(p.option.kind, c.kind) << c.text;
    EXPECT_EQ(p.option.name, c.name) << c.text;
    EXPECT_EQ(p.option.baudRate, c.baud) << c.text;
  }
}

TEST(CliInputs, Utf8AndDrawerModes) {
  EXPECT_TRUE(IsUtf8("abc 打印机"));
  EXPECT_TRUE(IsUtf8(""));
  // In order: two overlong forms, a surrogate, a code point above U+10FFFF, a sequence cut short,
  // a continuation byte on its own, and a byte UTF-8 never uses.
  for (const char* bad :
       {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE6\x89", "\x80", "\xFF"})
    EXPECT_FALSE(IsUtf8(bad)) << bad;
  EXPECT_EQ(ParseDrawerMode("0"), 0);
  EXPECT_EQ(ParseDrawerMode("RING-PAPERLESS"), 1);
  EXPECT_EQ(ParseDrawerMode("ring-print-paperless"), 2);
  EXPECT_FALSE(ParseDrawerMode("3"));
  EXPECT_FALSE(ParseDrawerMode(""));
}

TEST(CliCsv, QuotedFieldsLineEndsAndBlankLines) {
  // The byte order mark must not end up in the first field, and the last row counts although no
  // line end follows it.
  const CsvResult r = ParseCsv(
      "\xEF\xBB\xBFport,print\r\n"
      "enet:10.1.2.1,\"Hello, world\"\r\n"
      "\n"
      "enet:10.1.2.2,\"two\nlines \"\"quoted\"\"\"\n"
      "com:COM1,\n"
      "usb,last");
  ASSERT_TRUE(r.problem.empty()) << r.problem;
  ASSERT_EQ(r.rows.size(), 5u);
  EXPECT_EQ(r.rows[0].fields, (std::vector<std::string>{"port", "print"}));
  EXPECT_EQ(r.rows[1].fields, (std::vector<std::string>{"enet:10.1.2.1", "Hello, world"}));
  EXPECT_EQ(r.rows[1].line, 2u);
  EXPECT_EQ(r.rows[2].fields, (std::vector<std::string>{"enet:10.1.2.2", "two\nlines \"quoted\""}));
  // Lines are counted as in the text, not as rows: the blank line is number 3, and this row's
  // quoted line break takes up 4 and 5, so the next row starts on 6.
  EXPECT_EQ(r.rows[2].line, 4u);
  EXPECT_EQ(r.rows[3].fields, (std::vector<std::string>{"com:COM1", ""}));
  EXPECT_EQ(r.rows[3].line, 6u);
  EXPECT_EQ(r.rows[4].fields, (std::vector<std::string>{"usb", "last"}));
}

TEST(CliCsv, MalformedTextIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    // The length is given because one text holds a NUL byte. Measured as a C string it would stop
    // after "c" and look well formed.
    std::size_t length;
    std::size_t line;
  };
  const Case cases[] = {
      {"a,b\n\"open", 9, 2},
      {"a,b\n\"open\nmore\n", 15, 2},
      {"a,b\n\"x\"y,z\n", 11, 2},
      {"a,b\nc\0d\n", 8, 2},
  };
  for (const Case& c : cases) {
    const CsvResult r = ParseCsv(std::string_view(c.text, c.length));
    EXPECT_FALSE(r.problem.empty()) << c.text;
    EXPECT_TRUE(r.rows.empty());
    EXPECT_EQ(r.problemLine, c.line) << c.text;
  }
}
