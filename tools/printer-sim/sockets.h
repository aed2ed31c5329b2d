// The sockets of the virtual printer: TCP listeners and connections, the control socket.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/unique_fd.h"

namespace printersim {

// Dotted IPv4 text <-> address value (first field in the most significant byte).
std::optional<std::uint32_t> ParseIpv4(const std::string& text);
std::string Ipv4Text(std::uint32_t value);

// A non-blocking TCP listener on addr:port (SO_REUSEADDR, so a restart finds the port free).
platform::UniqueFd ListenTcp(std::uint32_t addr, std::uint16_t port, std::string* why);

struct Accepted {
  platform::UniqueFd fd;
  std::string peer;          // "a.b.c.d:port"
  std::uint32_t local_addr;  // the address the peer connected to
};
// One pending connection, non-blocking; none when there is none or accept failed.
std::optional<Accepted> AcceptTcp(int listener);

// A Unix stream socket at path, readable and writable by its owner only. An old socket file at
// path is replaced; any other existing file is left alone and reported.
platform::UniqueFd ListenUnix(const std::string& path, std::string* why);
std::optional<platform::UniqueFd> AcceptUnix(int listener);

// One read of at most max bytes into buf: bytes read, 0 at end of stream, -1 on error
// (EAGAIN included: nothing to read now).
long ReadSome(int fd, std::span<std::uint8_t> buf);
// Writes without raising SIGPIPE on a peer that hung up; bytes written or -1.
long SendSome(int fd, std::span<const std::uint8_t> bytes, bool is_socket);

// A descriptor one thread makes readable for another that polls it (an eventfd): Wake adds one,
// Drain takes everything that was added.
platform::UniqueFd WakeFd();
void Wake(int fd);
void Drain(int fd);

std::string ErrnoText();

}  // namespace printersim
