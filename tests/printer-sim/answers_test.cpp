// The answers a point-of-sale program gets back: real-time status, paper and drawer sensors,
// printer information and automatic status back, following the state set on the control channel,
// on the print port and on the serial pty alike.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/fd_read.h"
#include "tests/support/netns.h"
#include "tests/support/sim_client.h"
#include "tests/support/sim_process.h"
#include "tools/printer-sim/status_responder.h"

namespace testsim {
namespace {

using testbytes::FromHex;
using testbytes::ToHex;
using Clock = std::chrono::steady_clock;

void Put(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    ASSERT_GT(n, 0);
    done += static_cast<std::size_t>(n);
  }
}

std::string Answer(int fd, std::size_t want, int quiet_ms = 500) {
  auto got = testio::ReadUntilQuiet(fd, want, quiet_ms);
  return ToHex(Bytes(got.begin(), got.end()));
}

// DLE EOT 1, 2, 3, 4, GS r 1, GS r 2 in one write: six bytes come back in that order.
const Bytes kQueries = FromHex(
    "100401"
    "100402"
    "100403"
    "100404"
    "1D7201"
    "1D7202");

struct Row {
  const char* control;  // the line sent on the control channel
  const char* block;    // the automatic status block it sends (empty: no change, none sent)
  const char* answers;  // DLE EOT 1-4, GS r 1, GS r 2
};

// Each row starts from the state the rows above it left.
const std::vector<Row> kTable = {
    {"", "", "121212120000"},  // at start: online, nothing wrong, drawer pin low
    {"cover open", "38000000", "1A1612120000"},
    {"cover open", "", "1A1612120000"},  // the same state again: no block
    {"cover closed", "10000000", "121212120000"},
    {"paper near-end", "10000300", "1212121E0300"},
    {"paper end", "18000F00", "1A32127E0F00"},
    {"paper ok", "10000000", "121212120000"},
    {"drawer high", "14000000", "161212120001"},
    {"drawer low", "10000000", "121212120000"},
    {"error cutter", "18080000", "1A521A120000"},
    {"error unrecoverable", "18200000", "1A5232120000"},
    {"error auto-recoverable", "18400000", "1A5252120000"},
    {"error none", "10000000", "121212120000"},
};

// Runs the table on one open line to the printer, with automatic status back on for every group.
void RunTable(const SimProcess& sim, int fd, const char* where) {
  Put(fd, FromHex("1D610F"));
  EXPECT_EQ(Answer(fd, 4), "10000000") << where << ": enabling sends the present block";
  for (const Row& row : kTable) {
    SCOPED_TRACE(std::string(where) + ": " + row.control);
    if (*row.control) {
      ASSERT_EQ(ControlRequest(sim.controlPath(), row.control), "ok");
      const std::size_t want = std::string(row.block).size() / 2;
      EXPECT_EQ(Answer(fd, want == 0 ? 4 : want, want == 0 ? 200 : 1000), row.block);
    }
    Put(fd, kQueries);
    EXPECT_EQ(Answer(fd, 6), row.answers);
  }
}

TEST(Answers, StatusTableOnThePrintPort) {
  NETNS_OR_SKIP();
  SimProcess sim({"--bind", "127.0.0.1", "--control", "{dir}/ctl"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  auto c = ConnectTcp("127.0.0.1", 9100);
  ASSERT_TRUE(c.valid());
  RunTable(sim, c.get(), "9100");
  // Every answer has its tx line, named by the command it answers.
  auto eot = sim.WaitFor([](const SimEvent& l) {
    return l.kind == "tx" && l.Get("what") == "dle-eot-3" && l.Get("hex") == "32";
  });
  EXPECT_TRUE(eot);
  auto state = sim.WaitFor([](const SimEvent& l) {
    return l.kind == "state" && l.Get("paper") == "end" && l.Get("offline") == "1";
  });
  EXPECT_TRUE(state);
}

TEST(Answers, StatusTableOnTheSerialPty) {
  SimProcess sim({"--pty", "--refuse", "--control", "{dir}/ctl"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  platform::UniqueFd port(open(sim.ptyPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_TRUE(port.valid());
  termios t{};
  ASSERT_EQ(tcgetattr(port.get(), &t), 0);
  cfmakeraw(&t);  // a point-of-sale program opens its COM port raw
  ASSERT_EQ(tcsetattr(port.get(), TCSANOW, &t), 0);
  RunTable(sim, port.get(), "pty");
}

TEST(Answers, AutomaticStatusBackFollowsTheEnabledGroupsPerConnection) {
  NETNS_OR_SKIP();
  SimProcess sim({"--bind", "127.0.0.1", "--control", "{dir}/ctl"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  auto drawer_only = ConnectTcp("127.0.0.1", 9100);
  auto silent = ConnectTcp("127.0.0.1", 9100);
  auto everything = ConnectTcp("127.0.0.1", 9100);
  Put(drawer_only.get(), FromHex("1D6101"));
  EXPECT_EQ(Answer(drawer_only.get(), 4), "10000000");
  Put(everything.get(), FromHex("1D61FF"));  // bits 4-7 mean nothing
  EXPECT_EQ(Answer(everything.get(), 4), "10000000");

  ASSERT_EQ(ControlRequest(sim.controlPath(), "cover open"), "ok");
  EXPECT_EQ(Answer(everything.get(), 4), "38000000");
  EXPECT_EQ(Answer(drawer_only.get(), 4, 200), "") << "the cover is not in the drawer group";
  ASSERT_EQ(ControlRequest(sim.controlPath(), "drawer high"), "ok");
  EXPECT_EQ(Answer(drawer_only.get(), 4), "3C000000");
  EXPECT_EQ(Answer(everything.get(), 4), "3C000000");
  EXPECT_EQ(Answer(silent.get(), 4, 200), "") << "never enabled";

  // GS a 0 turns it off again, without a block.
  Put(everything.get(), FromHex("1D6100"));
  ASSERT_EQ(ControlRequest(sim.controlPath(), "drawer low"), "ok");
  EXPECT_EQ(Answer(drawer_only.get(), 4), "38000000");
  EXPECT_EQ(Answer(everything.get(), 4, 200), "");

  // DLE ENQ 1 clears a cutter error (a recoverable one) and the change is sent; an unrecoverable
  // error stays.
  ASSERT_EQ(ControlRequest(sim.controlPath(), "cover closed"), "ok");
  Put(everything.get(), FromHex("1D6104"));
  EXPECT_EQ(Answer(everything.get(), 4), "10000000");
  ASSERT_EQ(ControlRequest(sim.controlPath(), "error cutter"), "ok");
  EXPECT_EQ(Answer(everything.get(), 4), "18080000");
  Put(silent.get(), FromHex("100501"));
  EXPECT_EQ(Answer(everything.get(), 4), "10000000");
  ASSERT_EQ(ControlRequest(sim.controlPath(), "error unrecoverable"), "ok");
  EXPECT_EQ(Answer(everything.get(), 4), "18200000");
  Put(silent.get(), FromHex("100502"
                            "100403"));
  EXPECT_EQ(Answer(silent.get(), 1), "32");
  EXPECT_EQ(Answer(everything.get(), 4, 200), "");

  for (const char* bad : {"cover ajar", "paper", "drawer open", "error jam"}) {
    EXPECT_EQ(ControlRequest(sim.controlPath(), bad).rfind("error ", 0), 0u) << bad;
  }
}

TEST(Answers, PrinterInformationAndTheOtherRealTimeRequests) {
  NETNS_OR_SKIP();
  SimProcess sim({"--bind", "127.0.0.1", "--model", "RAD76 Ozuzir", "--cjk", "big5"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  auto c = ConnectTcp("127.0.0.1", 9100);
  struct Case {
    const char* send;
    std::string answer;
  };
  const auto block = [](const std::string& text) {
    return "5F" + ToHex(Bytes(text.begin(), text.end())) + "00";
  };
  for (const Case& k : std::vector<Case>{
           {"1D4901", "20"},  // model ID
           {"1D4931", "20"},  // the same as a digit
           {"1D4902", "03"},  // type: multi-byte characters, autocutter
           {"1D4903", "01"},  // ROM version
           {"1D4941", block("1.00")},
           {"1D4942", block("printer-sim")},
           {"1D4943", block("RAD76 Ozuzir")},
           {"1D4944", block("PS0000000001")},
           {"1D4945", block("TAIWAN BIG5")},
           {"1D7231", "00"},  // GS r with the digit form of n
           {"1D7232", "00"},
           {"1014020108", "3B3000"},            // power-off notice (the printer stays on)
           {"10140801031401060208", "372500"},  // buffers cleared
           {"1D49C8", ""},                      // no such information: no answer
           {"1D7207", ""},
           {"100409", ""},      // DLE EOT beyond 4
           {"10140201FF", ""},  // power-off without its fixed bytes
       }) {
    Put(c.get(), FromHex(k.send));
    const std::size_t want = k.answer.size() / 2;
    EXPECT_EQ(Answer(c.get(), want == 0 ? 64 : want, want == 0 ? 200 : 1000), k.answer) << k.send;
  }
  auto unanswered = sim.WaitForCount(
      [](const SimEvent& l) { return l.kind == "command" && l.Get("name") == "unanswered"; }, 2);
  EXPECT_TRUE(unanswered);
}

// A real-time request is acted on where it arrives, as the printer's receive stage does: split
// over writes, inside the data of a picture, or inside a parameter of a GS command.
TEST(Answers, RealTimeRequestsInsideOtherData) {
  NETNS_OR_SKIP();
  SimProcess sim({"--bind", "127.0.0.1", "--control", "{dir}/ctl"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  ASSERT_EQ(ControlRequest(sim.controlPath(), "cover open"), "ok");
  auto c = ConnectTcp("127.0.0.1", 9100);
  Put(c.get(), FromHex("10"));
  ASSERT_TRUE(
      sim.WaitFor([](const SimEvent& l) { return l.kind == "rx" && l.Get("hex") == "10"; }));
  Put(c.get(), FromHex("04"));
  ASSERT_TRUE(
      sim.WaitFor([](const SimEvent& l) { return l.kind == "rx" && l.Get("hex") == "04"; }));
  Put(c.get(), FromHex("02"));
  EXPECT_EQ(Answer(c.get(), 1), "16");
  // A raster picture 1 byte wide, 4 rows high, whose dots happen to hold DLE EOT 1.
  Put(c.get(), FromHex("1D763000"
                       "0100"
                       "0400"
                       "10040155"));
  EXPECT_EQ(Answer(c.get(), 1), "1A");
  // GS I takes 10 as its n (no such information), and DLE EOT 4 inside it is still answered.
  Put(c.get(), FromHex("1D49100404"));
  EXPECT_EQ(Answer(c.get(), 8), "12");
  // Text around a request, and a DLE that starts no request.
  Put(c.get(), FromHex("41421010040342"));
  EXPECT_EQ(Answer(c.get(), 8), "12");
}

// More finished jobs than the drawing queue holds, in one write: the connection waits for room,
// no picture is lost and they come out in job order, while another connection is still answered.
TEST(Answers, AFullDrawingQueueHoldsTheConnectionAndDropsNoJob) {
  NETNS_OR_SKIP();
  SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off", "--paper", "{dir}/paper"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  constexpr int kJobs = 40;
  std::string stream;
  for (int i = 1; i <= kJobs; ++i) {
    stream += "\x1B@";
    for (int line = 0; line < 40; ++line) stream += "Job " + std::to_string(i) + " line\n";
    stream += "\x1DV\x01";
  }
  auto jobs = ConnectTcp("127.0.0.1", 9100);
  auto query = ConnectTcp("127.0.0.1", 9100);
  SendAll(jobs.get(), Bytes(stream.begin(), stream.end()));
  Put(query.get(), FromHex("100401"));
  EXPECT_EQ(Answer(query.get(), 1, 2000), "12");
  jobs.reset();
  const auto paper = [](const SimEvent& l) { return l.kind == "paper"; };
  ASSERT_TRUE(sim.WaitForCount(paper, kJobs, Millis(60000)));
  std::vector<int> seq;
  for (const auto& e : sim.Events("paper")) {
    if (e.Get("conn") == "1") seq.push_back(std::stoi(e.Get("job")));
  }
  ASSERT_EQ(seq.size(), static_cast<std::size_t>(kJobs));
  for (int i = 0; i < kJobs; ++i) EXPECT_EQ(seq[static_cast<std::size_t>(i)], i + 1);
  ASSERT_EQ(sim.Stop(), 0);
  EXPECT_EQ(sim.Count(paper), static_cast<std::size_t>(kJobs)) << "no picture after the last job";
}

// Recording only (no paper): every byte is still logged and every request answered.
TEST(Answers, RecordOnlyStillAnswersAndPrintsNothing) {
  NETNS_OR_SKIP();
  SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off", "--record-only"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  auto c = ConnectTcp("127.0.0.1", 9100);
  Put(c.get(), FromHex("1B40410A1B7A1D564200100401"));
  EXPECT_EQ(Answer(c.get(), 1), "12");
  c.reset();
  ASSERT_TRUE(sim.WaitForClose("9100", 1));
  EXPECT_EQ(ToHex(sim.Received("9100", 1)), "1B40410A1B7A1D564200100401");
  EXPECT_EQ(sim.Count([](const SimEvent& l) { return l.kind == "unknown" || l.kind == "cut"; }),
            0u);
}

// The matcher itself, on streams cut at every point.
TEST(Answers, RequestScannerFindsTheSameRequestsHoweverTheStreamIsCut) {
  using printersim::StatusRequest;
  using printersim::StatusRequestScanner;
  struct Case {
    const char* stream;
    std::vector<std::pair<StatusRequest::Kind, int>> found;
  };
  using K = StatusRequest::Kind;
  for (const Case& k : std::vector<Case>{
           {"100401", {{K::kRealTimeStatus, 1}}},
           {"41100404101004024142", {{K::kRealTimeStatus, 4}, {K::kRealTimeStatus, 2}}},
           {"100400100405", {}},
           {"100501100500", {{K::kRecover, 1}}},
           {"1014010105100403", {{K::kRealTimeStatus, 3}}},  // a drawer pulse, then a request
           {"1014020108", {{K::kPowerOff, 2}}},
           {"101402011014080103140106020810", {{K::kClearBuffers, 8}}},
           {"1D72011D49411D610F",
            {{K::kPaperStatus, 1}, {K::kPrinterInfo, 65}, {K::kAutoStatus, 15}}},
           {"1D1D7202", {{K::kPaperStatus, 2}}},
           {"1D49100401", {{K::kRealTimeStatus, 1}, {K::kPrinterInfo, 0x10}}},
       }) {
    const Bytes stream = FromHex(k.stream);
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
      StatusRequestScanner s;
      auto a = s.Feed(std::span<const std::uint8_t>(stream.data(), cut));
      auto b = s.Feed(std::span<const std::uint8_t>(stream.data() + cut, stream.size() - cut));
      a.insert(a.end(), b.begin(), b.end());
      std::vector<std::pair<K, int>> got;
      for (const auto& r : a) got.emplace_back(r.kind, r.n);
      std::sort(got.begin(), got.end());
      auto want = k.found;
      std::sort(want.begin(), want.end());
      EXPECT_EQ(got, want) << k.stream << " cut at " << cut;
    }
  }
}

// Drawing runs beside the connections: while a 10 000-line receipt is being drawn, a status
// request on another connection is answered at once.
TEST(Answers, StatusIsAnsweredWhileALongReceiptIsDrawn) {
  NETNS_OR_SKIP();
  SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off", "--paper", "{dir}/paper"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  std::string receipt = "\x1B@";
  for (int i = 0; i < 10000; ++i) {
    receipt += "Line " + std::to_string(100000 + i) + " ....................... 12.34\n";
  }
  receipt += "\x1DV\x42";
  receipt.push_back('\0');
  auto job = ConnectTcp("127.0.0.1", 9100);
  auto query = ConnectTcp("127.0.0.1", 9100);
  ASSERT_TRUE(job.valid() && query.valid());
  SendAll(job.get(), Bytes(receipt.begin(), receipt.end()));
  // The whole receipt has been read once its cut is logged; from then on it is only drawn.
  ASSERT_TRUE(sim.WaitFor([](const SimEvent& l) { return l.kind == "cut"; }, Millis(60000)));
  const auto drawn = [](const SimEvent& l) { return l.kind == "paper" && l.Get("end") == "cut"; };
  std::vector<double> ms;
  while (sim.Count(drawn) == 0 && ms.size() < 200) {
    const auto start = Clock::now();
    Put(query.get(), FromHex("100401"));
    ASSERT_EQ(Answer(query.get(), 1, 2000), "12");
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  ASSERT_TRUE(sim.WaitFor(drawn, Millis(120000)));
  ASSERT_FALSE(ms.empty()) << "the receipt was drawn before a request could be made";
  // The first answer came while the last picture of the receipt was still being drawn.
  const auto events = sim.Events();
  std::size_t first_tx = events.size(), last_paper = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind == "tx" && first_tx == events.size()) first_tx = i;
    if (drawn(events[i])) last_paper = i;
  }
  EXPECT_LT(first_tx, last_paper);
  std::sort(ms.begin(), ms.end());
  EXPECT_LE(ms[ms.size() / 2], 10.0) << "median of " << ms.size() << " answers";
  // A loaded test machine may stall any one answer; none waits for the drawing.
  EXPECT_LE(ms.back(), 250.0);
}

// A real-time request behind a backlog on its own connection is answered on receipt, as a
// printer's receive stage does, not once the jobs before it are read and drawn: here the jobs
// wait for the drawing thread while the request comes.
TEST(Answers, RealTimeRequestIsAnsweredAheadOfItsConnectionsBacklog) {
  NETNS_OR_SKIP();
  SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off", "--paper", "{dir}/paper"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  constexpr int kJobs = 12;
  std::string stream;
  for (int i = 1; i <= kJobs; ++i) {
    stream += "\x1B@";
    for (int line = 0; line < 2000; ++line) stream += "Job " + std::to_string(i) + " line\n";
    stream += "\x1DV\x01";
  }
  stream += "\x10\x04\x01";
  auto c = ConnectTcp("127.0.0.1", 9100);
  ASSERT_TRUE(c.valid());
  const auto start = Clock::now();
  SendAll(c.get(), Bytes(stream.begin(), stream.end()));
  EXPECT_EQ(Answer(c.get(), 1, 5000), "12");
  const auto waited = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const auto paper = [](const SimEvent& l) { return l.kind == "paper"; };
  // Drawing one of these jobs takes a good part of a second: the answer came before the first
  // was done, where waiting for room in the drawing queue would have meant several.
  EXPECT_LE(sim.Count(paper), 1u) << "answered only after drawing";
  EXPECT_LT(waited, 500.0);
  // Nothing of the backlog is lost: every job is still drawn, in order.
  ASSERT_TRUE(sim.WaitForCount(paper, kJobs, Millis(120000)));
  std::vector<int> seq;
  for (const auto& e : sim.Events("paper")) seq.push_back(std::stoi(e.Get("job")));
  for (int i = 0; i < kJobs; ++i) EXPECT_EQ(seq[static_cast<std::size_t>(i)], i + 1);
}

namespace queries {

std::string Hex(const std::string& text) {
  return ToHex(Bytes(text.begin(), text.end()));
}

// GS ( k cn 80 48 data: store the data of symbol cn.
std::string Store(int cn, const std::string& data) {
  const std::size_t n = data.size() + 3;
  char head[32];
  std::snprintf(head, sizeof head, "1D286B%02X%02X%02X5030", static_cast<unsigned>(n & 0xFF),
                static_cast<unsigned>(n >> 8), cn);
  return head + Hex(data);
}

std::string SizeQuery(int cn) {
  char q[32];
  std::snprintf(q, sizeof q, "1D286B0300%02X5230", cn);
  return q;
}

// The size block: 37, the identifier, width 1F height 1F 31 1F, 30 (printable) or 31, NUL.
std::string SizeBlock(const char* id, const std::string& w, const std::string& h, bool printable) {
  return std::string("37") + id + Hex(w) + "1F" + Hex(h) + "1F311F" + (printable ? "30" : "31") +
         "00";
}

// GS ( L fn 67: NV graphics kc1 kc2, 8 x 2 dots (two bytes of the memory).
std::string Define(std::uint8_t kc1, std::uint8_t kc2) {
  char d[96];
  std::snprintf(d, sizeof d, "1D284C0D00304330%02X%02X310800020031FF81", kc1, kc2);
  return d;
}

struct Query {
  const char* what;
  std::string send;    // hex
  std::string answer;  // hex; empty: nothing comes back
};

// Each row starts where the rows above it left the printer.
std::vector<Query> Table() {
  std::string keys_first = "377241";
  for (int i = 0; i < 40; ++i) keys_first += "4B" + testbytes::ToHex(Bytes{std::uint8_t(0x21 + i)});
  keys_first += "00";
  const std::string keys_last = "3772404B4900";
  std::string define_41;
  for (int i = 0; i <= 40; ++i) define_41 += Define('K', static_cast<std::uint8_t>(0x21 + i));
  return {
      {"QR size with nothing stored: cannot be printed", SizeQuery(49),
       SizeBlock("36", "0", "0", false)},
      // 'A' fits version 1, 21 modules of the default 3 dots.
      {"QR size of 'A'", Store(49, "A") + SizeQuery(49), SizeBlock("36", "63", "63", true)},
      // 100 bytes need version 5 (37 modules); at 16 dots a module it is wider than 576 dots.
      {"QR wider than the paper",
       "1D286B0300314310" + Store(49, std::string(100, 'a')) + SizeQuery(49),
       SizeBlock("36", "592", "592", false)},
      // DataMatrix 'A': the 10 x 10 symbol; Aztec 'A': the compact one of 15 x 15 modules.
      {"DataMatrix size", Store(54, "A") + SizeQuery(54), SizeBlock("59", "30", "30", true)},
      {"Aztec size", Store(53, "A") + SizeQuery(53), SizeBlock("58", "45", "45", true)},
      // PDF417 in one column: start, row indicators, one column and stop are 86 modules of 3
      // dots; 'A' and its length make 2 codewords, with the 2 of level 0 four rows of 9 dots.
      {"PDF417 one column", "1D286B0300304101" + Store(48, "A") + SizeQuery(48),
       SizeBlock("2F", "258", "36", true)},
      // MaxiCode: 33 rows of 30 modules (7 dots), odd rows half a module to the right.
      {"MaxiCode", Store(50, "A") + SizeQuery(50), SizeBlock("37", "213", "231", true)},
      // DataBar Expanded data without its application identifier cannot be made.
      {"DataBar that cannot be made", Store(51, "0001234567890") + SizeQuery(51),
       SizeBlock("4F", "0", "0", false)},
      // A query with another m is out of range: read and shown, not answered.
      {"size query with m 49", "1D286B0300315231", ""},
      {"NV capacity", "1D284C02003030", "3730" + Hex("262144") + "00"},
      {"NV capacity, GS 8 L", "1D384C020000003030", "3730" + Hex("262144") + "00"},
      {"NV capacity, fn as a number", "1D284C02003000", "3730" + Hex("262144") + "00"},
      {"download graphics room", "1D284C02003034",
       "373230"
       "00"},
      {"key list, none defined", "1D284C040030404B43", "37724000"},
      {"ACK after the last block ends the list", "06", ""},
      {"remaining after one definition", Define('L', '1') + "1D284C02003033",
       "3731" + Hex("262142") + "00"},
      {"erase it",
       "1D284C040030424C31"
       "1D284C02003033",
       "3731" + Hex("262144") + "00"},
      {"41 keys: the first 40 with 41 (more follow)", define_41 + "1D284C040030404B43", keys_first},
      {"ACK: the last block", "06", keys_last},
      {"NAK: the same block again", "15", keys_last},
      {"ACK ends it", "06", ""},
      {"CAN ends a list at its first block",
       "1D284C040030404B43"
       "18",
       keys_first},
      {"remaining after 41 definitions", "1D284C02003033", "3731" + Hex("262062") + "00"},
  };
}

void Run(int fd, const char* where) {
  for (const Query& q : Table()) {
    SCOPED_TRACE(std::string(where) + ": " + q.what);
    Put(fd, FromHex(q.send));
    const std::size_t want = q.answer.size() / 2;
    EXPECT_EQ(Answer(fd, want == 0 ? 64 : want, want == 0 ? 200 : 2000), q.answer);
  }
}

}  // namespace queries

// The queries a printer answers in their place in the stream (after what came before them has
// been read): the 2D symbol size and the graphics memory.
TEST(Answers, SymbolSizeAndGraphicsMemoryQueriesOnThePrintPort) {
  NETNS_OR_SKIP();
  SimProcess sim({"--bind", "127.0.0.1", "--port-config", "off"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  auto c = ConnectTcp("127.0.0.1", 9100);
  ASSERT_TRUE(c.valid());
  queries::Run(c.get(), "9100");
  EXPECT_TRUE(sim.WaitFor([](const SimEvent& l) {
    return l.kind == "tx" && l.Get("what") == "nv-key-list-next" && l.Get("hex") == "3772404B4900";
  }));
}

TEST(Answers, SymbolSizeAndGraphicsMemoryQueriesOnTheSerialPty) {
  SimProcess sim({"--pty", "--refuse"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  platform::UniqueFd port(open(sim.ptyPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_TRUE(port.valid());
  termios t{};
  ASSERT_EQ(tcgetattr(port.get(), &t), 0);
  cfmakeraw(&t);
  ASSERT_EQ(tcsetattr(port.get(), TCSANOW, &t), 0);
  queries::Run(port.get(), "pty");
}

}  // namespace
}  // namespace testsim
