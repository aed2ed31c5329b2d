/*
 * Passes zero for TCP_QUICKACK to setsockopt; on false, errno still holds the reason.
 */
#include "tools/printer-sim/delayed_ack.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace printersim {

bool DelayAcks(int fd) {
  const int off = 0;
  return setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &off, sizeof off) == 0;
}

}  // namespace printersim
