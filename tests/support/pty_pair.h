// A real pseudo-terminal pair standing in for a serial port: the link under test opens the
// slave by its path, the test reads and inspects from the master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace testpty {

struct PtyPair {
  platform::UniqueFd master;
  std::string slavePath;
};

inline PtyPair OpenPty() {
  PtyPair p;
  p.master.reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!p.master.valid() || grantpt(p.master.get()) != 0 || unlockpt(p.master.get()) != 0) {
    p.master.reset();
    return p;
  }
  char name[128] = {};
  if (ptsname_r(p.master.get(), name, sizeof name) != 0) p.master.reset();
  p.slavePath = name;
  return p;
}

// The slave's line settings as the terminal holds them (the master answers for its slave).
inline termios SlaveSettings(int master) {
  termios t{};
  tcgetattr(master, &t);
  return t;
}

// Makes the slave pass bytes unchanged, as a USB printer node does.
inline bool MakeRaw(int master) {
  termios t{};
  if (tcgetattr(master, &t) != 0) return false;
  cfmakeraw(&t);
  return tcsetattr(master, TCSANOW, &t) == 0;
}

// Changes the slave's settings from the outside, as an earlier program would have left them.
inline bool PresetSlave(int master, tcflag_t cflagOn, tcflag_t cflagOff, tcflag_t iflagOn) {
  termios t{};
  if (tcgetattr(master, &t) != 0) return false;
  t.c_cflag = (t.c_cflag | cflagOn) & ~cflagOff;
  t.c_iflag |= iflagOn;
  return tcsetattr(master, TCSANOW, &t) == 0;
}

// Fills the slave-to-master buffers until the terminal takes no more (nobody reads the master).
// The kernel moves bytes between its buffers in the background, so keep topping up until a
// pause frees nothing.
inline std::size_t FillUntilFull(const std::string& slavePath) {
  platform::UniqueFd fd(open(slavePath.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  const std::vector<char> chunk(4096, 'x');
  std::size_t total = 0;
  for (int quietRounds = 0; quietRounds < 3;) {
    std::size_t round = 0;
    // Big pieces first, then single bytes until not even one more is taken.
    for (std::size_t size : {chunk.size(), std::size_t(1)}) {
      for (;;) {
        ssize_t n = write(fd.get(), chunk.data(), size);
        if (n <= 0) break;
        round += static_cast<std::size_t>(n);
      }
    }
    total += round;
    quietRounds = round == 0 ? quietRounds + 1 : 0;
    // The tty layer moves bytes on from the slave in its own time: three quiet rounds in a row
    // mean it has stopped taking any.
    usleep(20000);
  }
  return total;
}

}  // namespace testpty
