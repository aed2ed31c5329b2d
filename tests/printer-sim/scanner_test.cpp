// The setup-command scanner finds the same commands wherever the stream is cut into reads.
#include <gtest/gtest.h>

#include "tools/printer-sim/config_scanner.h"
#include "tools/printer-sim/stream_watch.h"

namespace printersim {
namespace {

// Sixteen characters, sent right after the eight fixed bytes of the preamble.
const std::string kGuard = "TQ-NETCFG-GUARD1";

// Turns a command list into one comparable string, each entry ending in a space. A preamble with
// the right guard and value 00000000 gives "preamble+=00000000 "; a wrong guard gives "-" for "+",
// and wrong fixed bytes add "!" before the "=".
std::string Describe(const std::vector<ConfigCommand>& cmds) {
  std::string s;
  for (const auto& c : cmds) {
    s += ConfigFormName(c.form);
    s += c.form == ConfigForm::kPreamble ? (c.guard_ok ? "+" : "-") : "";
    s += c.fixed_ok ? "" : "!";
    s += "=" + ToHex(c.value) + " ";
  }
  return s;
}

TEST(Scanner, SameCommandsAtEverySplitPoint) {
  // The trailing 1F 1B runs into the preamble's own 1F 1B 1F, giving 1F 1B 1F 1B 1F 03. A scanner
  // that simply started afresh at the second 1B would lose the 1F before it and miss the preamble.
  Bytes stream = {0x1B, 0x40, 0x1F, 0x1B};  // noise, including a false start
  Bytes pre = {0x1F, 0x1B, 0x1F, 0x03, 0x04, 0x05, 0x06, 0x10};
  pre.insert(pre.end(), kGuard.begin(), kGuard.end());
  stream.insert(stream.end(), pre.begin(), pre.end());
  for (Bytes part : {Bytes{0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x50, 0x0A, 0x00, 0x00, 0x00},
                     Bytes{0x1B, 0x1B, 0x1F, 0x22, 0x1B, 0x1F, 0x33, 0x00},  // short form's
                     Bytes{0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x44, 0x00, 0xCA, 1, 2, 3, 4},
                     Bytes{0x1B, 0x1F, 0x33, 9, 8, 7, 6, 0x0A}}) {
    stream.insert(stream.end(), part.begin(), part.end());
  }
  // The short address's argument bytes are 1B 1F 33 00: they are its address, not a new command.
  const std::string expect =
      "preamble+=00000000 long-address=0A000000 short-address=1B1F3300 long-id=01020304 "
      "short-id=09080706 ";
  // The uncut stream comes first, so a wrong expectation shows up before any split is tried.
  ConfigScanner whole(kGuard);
  EXPECT_EQ(Describe(whole.Feed(stream)), expect);
  for (std::size_t cut1 = 0; cut1 <= stream.size(); ++cut1) {
    // The first cut takes every position and the second moves on from it in steps of 7. Equal cuts
    // leave the middle read empty, and a cut at either end leaves an outer one empty, so empty
    // reads are covered too.
    for (std::size_t cut2 = cut1; cut2 <= stream.size(); cut2 += 7) {
      // A scanner carries state from one Feed to the next, so each pair of cuts needs a new one.
      ConfigScanner s(kGuard);
      std::span<const std::uint8_t> all(stream);
      auto a = s.Feed(all.subspan(0, cut1));
      auto b = s.Feed(all.subspan(cut1, cut2 - cut1));
      auto c = s.Feed(all.subspan(cut2));
      a.insert(a.end(), b.begin(), b.end());
      a.insert(a.end(), c.begin(), c.end());
      ASSERT_EQ(Describe(a), expect) << cut1 << "/" << cut2;
    }
  }
}

// A mismatch is reported and marked, not dropped. The guard differs only in its last character,
// and the long id has 01 where the valid one has 00.
TEST(Scanner, GuardAndFixedIdBytesAreChecked) {
  ConfigScanner s(kGuard);
  Bytes bad = {0x1F, 0x1B, 0x1F, 0x03, 0x04, 0x05, 0x06, 0x10};
  std::string g = "TQ-NETCFG-GUARD0";
  bad.insert(bad.end(), g.begin(), g.end());
  Bytes wrong_id = {0x1F, 0x1B, 0x1F, 0x91, 0x00, 0x49, 0x44, 0x01, 0xCA, 1, 2, 3, 4};
  bad.insert(bad.end(), wrong_id.begin(), wrong_id.end());
  EXPECT_EQ(Describe(s.Feed(bad)), "preamble-=00000000 long-id!=01020304 ");
}

TEST(Scanner, StatusQueryAcrossReads) {
  StatusQueryScanner q;
  // One query is complete, and the last 1B stays pending for the next call.
  EXPECT_EQ(q.Feed(Bytes{0x1B, 0x76, 0x1B}), 1u);
  EXPECT_EQ(q.Feed(Bytes{0x76}), 1u);
  // The second 1B starts the query again, so 1B 1B 76 counts once. The next 76 has no ESC before
  // it, and 1B 40 breaks the last one.
  EXPECT_EQ(q.Feed(Bytes{0x1B, 0x1B, 0x76, 0x76, 0x1B, 0x40, 0x76}), 1u);
}

}  // namespace
}  // namespace printersim
