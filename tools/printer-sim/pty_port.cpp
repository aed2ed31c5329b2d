/*
 * Opens a pseudo-terminal pair, puts the slave side into raw mode and reports its line settings as
 * text fields. Open has to succeed first: LineSettings asks the slave descriptor that Open leaves
 * in place.
 */
#include "tools/printer-sim/pty_port.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace printersim {

namespace {

// The B constants are codes and not rates (B9600 is not the number 9600), so each needs its own
// text. A speed without a case here gives "other".
std::string BaudText(speed_t s) {
  switch (s) {
    case B0:
      return "0";
    case B50:
      return "50";
    case B75:
      return "75";
    case B110:
      return "110";
    case B134:
      return "134";
    case B150:
      return "150";
    case B200:
      return "200";
    case B300:
      return "300";
    case B600:
      return "600";
    case B1200:
      return "1200";
    case B1800:
      return "1800";
    case B2400:
      return "2400";
    case B4800:
      return "4800";
    case B9600:
      return "9600";
    case B19200:
      return "19200";
    case B38400:
      return "38400";
    case B57600:
      return "57600";
    case B115200:
      return "115200";
    case B230400:
      return "230400";
    case B460800:
      return "460800";
    case B921600:
      return "921600";
    default:
      return "other";
  }
}

}  // namespace

bool PtyPort::Open(std::string* why) {
  master_.reset(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!master_.valid()) {
    *why = std::string("posix_openpt: ") + std::strerror(errno);
    return false;
  }
  char name[128];
  // The slave cannot be opened until grantpt and unlockpt have run on the master, so both come
  // before the open below.
  if (grantpt(master_.get()) != 0 || unlockpt(master_.get()) != 0 ||
      ptsname_r(master_.get(), name, sizeof name) != 0) {
    *why = std::string("pty setup: ") + std::strerror(errno);
    return false;
  }
  path_ = name;
  slave_.reset(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave_.valid()) {
    *why = path_ + ": " + std::strerror(errno);
    return false;
  }
  // A serial line passes bytes untouched: no echo of the answers, no CR/LF translation, no line
  // editing. The pty's own line discipline would otherwise change what is recorded.
  termios t{};
  tcgetattr(slave_.get(), &t);
  cfmakeraw(&t);
  // Gives the first report a known value. Together with cfmakeraw, a fresh pty reads as 9600 baud,
  // 8 data bits and no parity until a program changes it.
  cfsetispeed(&t, B9600);
  cfsetospeed(&t, B9600);
  tcsetattr(slave_.get(), TCSANOW, &t);
  return true;
}

Fields PtyPort::LineSettings() const {
  termios t{};
  // A failure comes back as a field of its own, so a caller can compare and log it like ordinary
  // settings.
  if (tcgetattr(slave_.get(), &t) != 0) return {{"error", std::strerror(errno)}};
  const char* data = "8";
  switch (t.c_cflag & CSIZE) {
    case CS5:
      data = "5";
      break;
    case CS6:
      data = "6";
      break;
    case CS7:
      data = "7";
      break;
    default:
      break;
  }
  std::string parity = "none";
  if (t.c_cflag & PARENB) {
    // CMSPAR turns the parity bit into a constant, and PARODD then picks its value: with both set
    // the result is "mark", with PARODD alone "odd".
    if (t.c_cflag & CMSPAR)
      parity = (t.c_cflag & PARODD) ? "mark" : "space";
    else
      parity = (t.c_cflag & PARODD) ? "odd" : "even";
  }
  return {{"baud", BaudText(cfgetospeed(&t))},
          {"data", data},
          {"parity", parity},
          {"stop", (t.c_cflag & CSTOPB) ? "2" : "1"},
          {"crtscts", (t.c_cflag & CRTSCTS) ? "1" : "0"}};
}

}  // namespace printersim
