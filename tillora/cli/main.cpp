// tillora-cli: every procedure of the printer utility and of the Bluetooth module tool from the
// command line, for one printer or a list of them, without a display.
#include <iostream>

#include "tillora/cli/CliMain.h"
#include "tillora/cli/Interrupt.h"
#include "tillora/hostnet/HostAdapterGiveBack.h"

namespace {

// Right before a checked command runs, and before any thread: the ending signals go to one
// thread that gives back every temporary address, tells the interrupted command (with --json as
// its object) and then ends the process by the signal (the shell sees 130, 143, 129). Help and
// bad input end before it, and start no thread.
bool EndingSignalsToGiveBack(std::string* why) {
  tillora::giveback::SetBeforeEnding(&tillora::cli::SayInterrupted);
  return tillora::giveback::StartGiveBackOnSignals(why);
}

}  // namespace

int main(int argc, char** argv) {
  return tillora::cli::CliMain(argc, argv, std::cin, std::cout, std::cerr,
                               &EndingSignalsToGiveBack);
}
