// A pty that plays a serial printer: the program under test opens the slave like a serial port.
#pragma once

#include <string>

#include "platform/unique_fd.h"
#include "tools/printer-sim/event_log.h"

namespace printersim {

class PtyPort {
 public:
  bool Open(std::string* why);
  int master() const { return master_.get(); }
  const std::string& slave_path() const { return path_; }

  // The slave's line settings as the program under test left them: baud, data bits, parity,
  // stop bits and CRTSCTS.
  Fields LineSettings() const;

 private:
  platform::UniqueFd master_;
  // Held open so that the line settings survive between the tool's opens and the master never
  // reports a hang-up while no program has the slave open.
  platform::UniqueFd slave_;
  std::string path_;
};

}  // namespace printersim
