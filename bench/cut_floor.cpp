// The floor for `tillora-cli cut`: a program that connects to the printer, sends the cut's six
// bytes and exits, with nothing else (no option parsing, no checks, no messages).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const unsigned char cut[] = {0x1B, 0x40, 0x1D, 0x56, 0x42, 0x00};
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(9100);
  if (inet_pton(AF_INET, argv[1], &to.sin_addr) != 1) return 2;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return 1;
  const bool sent = write(fd, cut, sizeof cut) == static_cast<ssize_t>(sizeof cut);
  close(fd);
  return sent ? 0 : 1;
}
