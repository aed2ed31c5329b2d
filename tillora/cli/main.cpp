// tillora-cli: every procedure of the printer utility and of the Bluetooth module tool from the
// command line, for one printer or a list of them, without a display.
#include <iostream>
#include <string>

#include "tillora/cli/CliMain.h"
#include "tillora/cli/Interrupt.h"
#include "tillora/cli/Result.h"
#include "tillora/hostnet/HostAdapterGiveBack.h"

int main(int argc, char** argv) {
  // First, before any thread: the ending signals go to one thread that gives back every
  // temporary address and then ends the process by the signal (the shell sees 130, 143, 129).
  // The interrupted command is told once the computer is as it was, before the process ends.
  tillora::giveback::SetBeforeEnding(&tillora::cli::SayInterrupted);
  std::string why;
  if (!tillora::giveback::StartGiveBackOnSignals(&why)) {
    std::cerr << why << std::endl;
    return tillora::cli::kExitFailed;
  }
  return tillora::cli::CliMain(argc, argv, std::cin, std::cout, std::cerr);
}
