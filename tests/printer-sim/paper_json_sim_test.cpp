// Receipts as data from the real program: the JSON beside each picture of a job received over the
// network, and a captured stream printed offline with --render, from a file and from standard
// input.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/support/netns.h"
#include "tests/support/sim_client.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_dir.h"

namespace testsim {
namespace {

using testbytes::FromHex;
namespace fs = std::filesystem;

// Text, a QR code and an unknown command, then the cut; then a second job with a drawer pulse.
const char* kJob =
    "1B40"
    "41420A"
    "1D286B0600315030515231"
    "1D286B0300315130"
    "1B7A"
    "1D564200"
    "1B401B700032C8"
    "430A";

std::vector<std::string> Types(const nlohmann::json& job) {
  std::vector<std::string> out;
  for (const auto& item : job.at("items")) out.push_back(item.at("type"));
  return out;
}

TEST(PaperJson, BesideEachPictureOfAJobFromTheNetwork) {
  NETNS_OR_SKIP();
  SimProcess sim(
      {"--bind", "127.0.0.1", "--port-config", "off", "--paper", "{dir}/paper", "--paper-json"});
  ASSERT_TRUE(sim.ready()) << sim.failure();
  {
    auto fd = ConnectTcp("127.0.0.1", 9100);
    ASSERT_TRUE(fd.valid());
    SendAll(fd.get(), FromHex(kJob));
  }
  ASSERT_TRUE(sim.WaitForCount([](const SimEvent& e) { return e.kind == "paper"; }, 2));
  std::vector<std::string> files;
  for (const auto& e : sim.Events()) {
    if (e.kind == "paper") files.push_back(e.Get("file"));
  }
  ASSERT_EQ(files.size(), 2u);
  std::vector<std::vector<std::string>> types;
  for (const std::string& png : files) {
    const std::string base = sim.dir() + "/paper/" + png.substr(0, png.size() - 4);
    ASSERT_FALSE(QImage(QString::fromStdString(base + ".png")).isNull());
    const auto job = nlohmann::json::parse(testfs::ReadFile(base + ".json"));
    EXPECT_EQ(job.at("width_dots"), 384);
    types.push_back(Types(job));
    if (types.size() == 1) {
      EXPECT_EQ(job["items"][0]["text"], "AB");
      EXPECT_EQ(job["items"][1]["symbology"], "QR");
      EXPECT_EQ(job["items"][1]["data"], "QR1");
      EXPECT_EQ(job["items"][2]["bytes"], "1B7A");
    }
  }
  EXPECT_EQ(types, (std::vector<std::vector<std::string>>{{"text", "2d", "unknown", "cut"},
                                                          {"pulse", "text"}}));
}

TEST(PaperJson, RenderPrintsACapturedStreamOffline) {
  testfs::TempDir dir("render");
  ASSERT_FALSE(dir.path().empty());
  const std::string capture = (dir.path() / "shop.bin").string();
  const auto bytes = FromHex(kJob);
  testfs::WriteFile(capture, std::string(bytes.begin(), bytes.end()));
  const std::string out = (dir.path() / "out").string();
  auto r = RunSim({"--render", capture, "--paper", out, "--paper-json", "--model", "RAD76 Ozuzir"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "shop-j1.png\nshop-j1.json\nshop-j2.png\nshop-j2.json\n");
  const auto first = nlohmann::json::parse(testfs::ReadFile(out + "/shop-j1.json"));
  EXPECT_EQ(first.at("width_dots"), 576);
  EXPECT_EQ(Types(first), (std::vector<std::string>{"text", "2d", "unknown", "cut"}));
  EXPECT_EQ(QImage(QString::fromStdString(out + "/shop-j2.png")).width(), 576);

  // Standard input (here empty: nothing printed, nothing written) and a file that is not there.
  auto empty = RunSim({"--render", "-", "--paper", out + "/stdin"});
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out, "");
  auto missing = RunSim({"--render", (dir.path() / "none.bin").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("none.bin: cannot be read"), std::string::npos) << missing.err;
  // JSON beside pictures needs somewhere to put them.
  EXPECT_EQ(RunSim({"--paper-json"}).status, 2);
}

}  // namespace
}  // namespace testsim
