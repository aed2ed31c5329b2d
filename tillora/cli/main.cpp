// tillora-cli: every procedure of the printer utility and of the Bluetooth module tool from the
// command line, for one printer or a list of them, without a display.
#include <iostream>

#include "tillora/cli/CliMain.h"
#include "tillora/hostnet/HostAdapterGiveBack.h"

int main(int argc, char** argv) {
  // Before a command that may add a temporary address, and before any thread: the ending signals
  // go to one thread that gives back every temporary address and then ends the process by the
  // signal (the shell sees 130, 143, 129). Any other command ends by the signal's own default
  // action, with the same status, and starts no thread for it.
  return tillora::cli::CliMain(argc, argv, std::cin, std::cout, std::cerr,
                               &tillora::giveback::StartGiveBackOnSignals);
}
