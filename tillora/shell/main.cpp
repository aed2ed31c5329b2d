#include <cstdio>
#include <string>

#include "tillora/hostnet/HostAdapterGiveBack.h"
#include "tillora/shell/PosApp.h"

int main(int argc, char** argv) {
  // Before any thread exists, so that every thread leaves the ending signals to this one.
  std::string error;
  if (!tillora::giveback::StartGiveBackOnSignals(&error))
    std::fprintf(stderr, "tillora: %s\n", error.c_str());
  return tillora::TheApp().Run(argc, argv);
}
