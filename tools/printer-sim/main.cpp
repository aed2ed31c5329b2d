// printer-sim: a virtual network and serial receipt printer for trying and testing the tools.
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "tools/printer-sim/event_log.h"
#include "tools/printer-sim/options.h"
#include "tools/printer-sim/paper/barcode_modules.h"
#include "tools/printer-sim/paper_files.h"
#include "tools/printer-sim/paper_window.h"
#include "tools/printer-sim/sim.h"

namespace {

bool HasDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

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
  if (!options.render.empty()) {
    // Offline: no socket, no log; the pictures need fonts, so an application object, no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::string error;
    const auto files = printersim::RenderStream(
        options.render, options.paper_dir.empty() ? "." : options.paper_dir,
        {options.WidthDots(),
         options.cjk == printersim::CjkSet::kBig5 ? paper::CjkSet::kBig5 : paper::CjkSet::kGbk},
        options.paper_json, &error);
    if (!error.empty()) {
      std::fprintf(stderr, "printer-sim: %s\n", error.c_str());
      return 1;
    }
    for (const std::string& f : files) std::printf("%s\n", f.c_str());
    return 0;
  }
  if (options.paper_window && !HasDisplay()) {
    std::fprintf(stderr, "printer-sim: --paper-window needs a display (DISPLAY is not set)\n");
    return 1;
  }
  printersim::EventLog log;
  std::string why;
  if (!log.Open(options.log_path, &why, options.log_max)) {
    std::fprintf(stderr, "printer-sim: --log %s\n", why.c_str());
    return 1;
  }
  std::unique_ptr<printersim::PaperFiles> files;
  if (!options.paper_dir.empty()) {
    files = std::make_unique<printersim::PaperFiles>(options.paper_dir, options.WidthDots(),
                                                     options.paper_max, options.paper_json);
    if (!files->Open(&why)) {
      std::fprintf(stderr, "printer-sim: %s\n", why.c_str());
      return 1;
    }
  }
  const bool drawing = files || options.paper_window;
  const bool window = options.paper_window;
  const int width = options.WidthDots();
  const std::string model = options.model;
  printersim::PaperFanOut paper(files.get(), nullptr);
  printersim::Sim sim(std::move(options), log, drawing ? &paper : nullptr);
  sim.set_symbol_sizer(&::paper::SymbolDots);
  // Start first: it blocks the exit signals before Qt starts threads of its own, so that they
  // reach the printer loop's descriptor on every thread.
  if (!sim.Start(&why)) {
    log.Emit("error", {{"what", "start"}, {"msg", why}});
    std::fprintf(stderr, "printer-sim: %s\n", why.c_str());
    return 1;
  }
  if (!drawing) return sim.Run();

  // Pictures need fonts, which need an application object; without a window no display is used.
  if (!window) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (!window) return sim.Run();

  printersim::PaperWindow roll(QString::fromStdString("printer-sim: " + model), width);
  paper = printersim::PaperFanOut(files.get(), &roll);
  sim.set_live_view(true);
  roll.show();
  int status = 0;
  std::thread printer([&] {
    status = sim.Run();
    QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  app.exec();
  // The window was closed (or the printer ended): end the printer the way a signal does.
  kill(getpid(), SIGTERM);
  printer.join();
  return status;
}
