// The network-setup commands: the model decides the port and the form, the long form needs a
// preamble with the right guard on the same connection, and commands may be split across reads.
#include <gtest/gtest.h>

#include "tests/support/bytes.h"
#include "tests/support/netns.h"
#include "tests/support/sim_client.h"
#include "tests/support/sim_process.h"

namespace testsim {
namespace {

using testbytes::Concat;
using testbytes::ToHex;

const std::string kGuard = "TQ-NETCFG-GUARD1";

Bytes Preamble(const std::string& guard = kGuard) {
  Bytes b = {0x1F, 0x1B, 0x1F, 0x03, 0x04, 0x05, 0x06, 0x10};
  b.insert(b.end(), guard.begin(), guard.end());
  return b;
}
Bytes LongAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return {0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x50, a, b, c, d};
}
Bytes LongId(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return {0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x44, 0x00, 0xCA, a, b, c, d};
}
Bytes ShortAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return {0x1B, 0x1F, 0x22, a, b, c, d};
}
Bytes ShortId(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return {0x1B, 0x1F, 0x33, a, b, c, d};
}
// Sends bytes one read at a time: each piece is recorded before the next goes.
void SendInPieces(const SimProcess& sim, int fd, const Bytes& bytes, std::size_t piece) {
  std::size_t before = sim.Count([](const SimEvent& l) { return l.kind == "rx"; });
  for (std::size_t i = 0; i < bytes.size(); i += piece) {
    SendAll(fd,
            Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                  bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), i + piece))));
    ASSERT_TRUE(sim.WaitForCount([](const SimEvent& l) { return l.kind == "rx"; }, ++before));
  }
}

std::vector<SimEvent> Events(const SimProcess& sim) {
  std::vector<SimEvent> out;
  for (const auto& l : sim.Events()) {
    if (l.kind == "config" || l.kind == "ignored" || l.kind == "would-apply") out.push_back(l);
  }
  return out;
}

std::string Summary(const std::vector<SimEvent>& events) {
  std::string s;
  for (const auto& e : events) {
    s += e.kind + ":" + e.Get("form") + ":" + e.Get("port");
    if (e.kind == "ignored") s += ":" + e.Get("reason");
    if (e.kind == "config" || e.kind == "would-apply") s += ":" + e.Get("value");
    s += " ";
  }
  return s;
}

TEST(Config, LongFormsSplitAcrossReadsAndMixedWithOtherBytes) {
  NETNS_OR_SKIP();
  SimProcess sim({"--model", "RIR80 Evudeva"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  auto c = ConnectTcp("127.0.0.1", 9100);
  // Byte by byte: every boundary inside the preamble and the command is a read boundary.
  SendInPieces(sim, c.get(), Concat({Preamble(), LongAddress(10, 0, 0, 0)}), 1);
  // Then, in one read with printing bytes around it, the ID; then the address again in pieces of 5.
  SendInPieces(sim, c.get(), Concat({{0x1B, 0x40, 0x41}, LongId(1, 2, 3, 4), {0x0A}}), 100);
  SendInPieces(sim, c.get(), LongAddress(192, 168, 123, 100), 5);
  ASSERT_TRUE(sim.WaitForCount([](const SimEvent& l) { return l.kind == "would-apply"; }, 3));
  EXPECT_EQ(Summary(Events(sim)),
            "config:preamble:9100: "
            "config:long-address:9100:10.0.0.0 would-apply:::10.0.0.0 "
            "config:long-id:9100:01:02:03:04 would-apply:::01:02:03:04 "
            "config:long-address:9100:192.168.123.100 would-apply:::192.168.123.100 ");
}

TEST(Config, LongFormNeedsAGoodPreambleOnTheSameConnection) {
  NETNS_OR_SKIP();
  SimProcess sim({"--model", "RIR80 Evudeva"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  {
    auto c = ConnectTcp("127.0.0.1", 9100);
    SendAll(c.get(), LongAddress(10, 1, 2, 3));
    SendAll(c.get(), Preamble("TQ-NETCFG-GUARD2"));
    SendAll(c.get(), LongId(5, 6, 7, 8));
    SendAll(c.get(), Preamble());
  }
  ASSERT_TRUE(sim.WaitFor([](const SimEvent& l) { return l.kind == "close"; }));
  {
    // The preamble of the earlier connection does not carry over.
    auto c = ConnectTcp("127.0.0.1", 9100);
    SendAll(c.get(), LongAddress(10, 1, 2, 4));
    // A long ID whose first two bytes are not 00 CA is not the printer's command.
    SendAll(c.get(), Preamble());
    SendAll(c.get(), {0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x44, 0x00, 0xCB, 1, 2, 3, 4});
  }
  ASSERT_TRUE(sim.WaitForCount([](const SimEvent& l) { return l.kind == "close"; }, 2));
  EXPECT_EQ(Summary(Events(sim)),
            "ignored:long-address:9100:no-preamble "
            "ignored:preamble:9100:guard "
            "ignored:long-id:9100:no-preamble "
            "config:preamble:9100: "
            "ignored:long-address:9100:no-preamble "
            "config:preamble:9100: "
            "ignored:long-id:9100:id-prefix ");
}

TEST(Config, EachModelIgnoresTheOtherForm) {
  NETNS_OR_SKIP();
  struct Case {
    std::vector<std::string> args;
    std::uint16_t port;
    Bytes bytes;
    std::string expect;
  };
  const std::vector<Case> cases = {
      // The long-form model: short forms are not its own, and port 4000 is no setup port.
      {{"--model", "RIR80 Evudeva"},
       9100,
       Concat({ShortAddress(10, 0, 0, 9), ShortId(1, 2, 3, 4)}),
       "ignored:short-address:9100:model ignored:short-id:9100:model "},
      {{"--model", "RIR80 Evudeva"},
       4000,
       Concat({Preamble(), LongAddress(10, 0, 0, 9)}),
       "ignored:preamble:4000:port ignored:long-address:4000:port "},
      // Every other model: short forms on port 4000 only.
      {{"--model", "RAD76 Ozuzir"},
       4000,
       Concat({ShortAddress(10, 0, 0, 0), {0x00}, ShortId(0, 0, 0, 9)}),
       "config:short-address:4000:10.0.0.0 would-apply:::10.0.0.0 "
       "config:short-id:4000:00:00:00:09 would-apply:::00:00:00:09 "},
      {{},
       4000,
       Concat({Preamble(), LongAddress(10, 0, 0, 9), LongId(1, 2, 3, 4)}),
       "ignored:preamble:4000:model ignored:long-address:4000:model "
       "ignored:long-id:4000:model "},
      {{"--model", "VUV58 Adireru"},
       9100,
       ShortAddress(10, 0, 0, 9),
       "ignored:short-address:9100:port "},
      // A model text that differs only in case is another model.
      {{"--model", "rir80 evudeva"},
       4000,
       ShortId(1, 1, 1, 1),
       "config:short-id:4000:01:01:01:01 would-apply:::01:01:01:01 "},
  };
  for (const auto& k : cases) {
    SimProcess sim(k.args);
    ASSERT_TRUE(sim.ready()) << sim.failure();
    {
      auto c = ConnectTcp("127.0.0.1", k.port);
      SendInPieces(sim, c.get(), k.bytes, 3);
    }
    ASSERT_TRUE(sim.WaitFor([](const SimEvent& l) { return l.kind == "close"; }));
    EXPECT_EQ(Summary(Events(sim)), k.expect) << k.port;
  }
}

TEST(Config, OwnGuardFromTheCommandLine) {
  NETNS_OR_SKIP();
  SimProcess sim({"--model", "RIR80 Evudeva", "--guard", "0123456789ABCDEF"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  {
    auto c = ConnectTcp("127.0.0.1", 9100);
    SendAll(c.get(), Concat({Preamble(), LongAddress(1, 2, 3, 4)}));
    SendAll(c.get(), Concat({Preamble("0123456789ABCDEF"), LongAddress(1, 2, 3, 5)}));
  }
  ASSERT_TRUE(sim.WaitFor([](const SimEvent& l) { return l.kind == "close"; }));
  EXPECT_EQ(Summary(Events(sim)),
            "ignored:preamble:9100:guard ignored:long-address:9100:no-preamble "
            "config:preamble:9100: config:long-address:9100:1.2.3.5 would-apply:::1.2.3.5 ");
}

TEST(Config, ConfirmationTextIsRecordedAndShownAsText) {
  NETNS_OR_SKIP();
  SimProcess sim({"--model", "RIR80 Evudeva"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  const Bytes text = {0xD6, 0xD8, 0xC9, 0xE8, 0x49, 0x50, 0xB3, 0xC9, 0xB9, 0xA6,
                      0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x21};
  {
    auto c = ConnectTcp("127.0.0.1", 9100);
    SendInPieces(sim, c.get(), text, 3);
  }
  auto confirm = sim.WaitFor([](const SimEvent& l) { return l.kind == "confirm"; });
  ASSERT_TRUE(confirm);
  EXPECT_EQ(confirm->Get("text"), "重设IP成功.........!");
  EXPECT_EQ(confirm->Get("partial"), "");
  EXPECT_EQ(ToHex(sim.Received("9100", std::stoi(confirm->Get("conn")))), ToHex(text));
  // A text cut off by the end of the connection is still shown, marked as such.
  {
    auto c = ConnectTcp("127.0.0.1", 4000);
    SendAll(c.get(), Bytes(text.begin(), text.begin() + 12));
  }
  ASSERT_TRUE(sim.WaitForCount([](const SimEvent& l) { return l.kind == "confirm"; }, 2));
  auto lines = sim.Events();
  auto it = std::find_if(lines.rbegin(), lines.rend(),
                         [](const SimEvent& l) { return l.kind == "confirm"; });
  EXPECT_EQ(it->Get("text"), "重设IP成功..");
  EXPECT_EQ(it->Get("partial"), "1");
  EXPECT_EQ(sim.Stop(), 0);
}

}  // namespace
}  // namespace testsim
