// printer-sim: a virtual network and serial receipt printer for trying and testing the tools.
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/printer-sim/event_log.h"
#include "tools/printer-sim/options.h"
#include "tools/printer-sim/sim.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  auto parsed = printersim::ParseOptions(args);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::fprintf(stderr, "printer-sim: %s\n%s", error->c_str(), printersim::UsageText());
    return 2;
  }
  auto& options = std::get<printersim::Options>(parsed);
  if (options.help) {
    std::fputs(printersim::UsageText(), stdout);
    return 0;
  }
  printersim::EventLog log;
  std::string why;
  if (!log.Open(options.log_path, &why)) {
    std::fprintf(stderr, "printer-sim: --log %s\n", why.c_str());
    return 1;
  }
  printersim::Sim sim(std::move(options), log);
  if (!sim.Start(&why)) {
    log.Emit("error", {{"what", "start"}, {"msg", why}});
    std::fprintf(stderr, "printer-sim: %s\n", why.c_str());
    return 1;
  }
  return sim.Run();
}
