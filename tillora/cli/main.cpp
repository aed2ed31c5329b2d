// tillora-cli: every procedure of the printer utility and of the Bluetooth module tool from the
// command line, for one printer or a list of them, without a display.
#include <iostream>

#include "tillora/cli/CliMain.h"
#include "tillora/cli/Interrupt.h"
#include "tillora/cli/LastWords.h"
#include "tillora/hostnet/HostAdapterGiveBack.h"

namespace {

// Right before a checked command runs, and before any thread. A command that may hold a
// temporary address has the ending signals go to one thread that gives back every such address,
// tells the interrupted command (with --json as its object) and then ends the process by the
// signal (the shell sees 130, 143, 129). Any other command tells the same words from a handler
// and spares the thread, whose start and end cost a short command more than its own work. Help
// and bad input end before either.
bool TakeEndingSignals(const tillora::cli::WorkAhead& work, std::string* why) {
  if (!work.mayHoldAddresses && tillora::cli::TellInterruptedOnSignals(work.verb, work.json, why)) {
    tillora::giveback::RefuseAdding();
    return true;
  }
  why->clear();
  tillora::giveback::SetBeforeEnding(&tillora::cli::SayInterrupted);
  return tillora::giveback::StartGiveBackOnSignals(why);
}

}  // namespace

int main(int argc, char** argv) {
  return tillora::cli::CliMain(argc, argv, std::cin, std::cout, std::cerr, &TakeEndingSignals);
}
