// IPv4 stream sockets for talking to network printers: a connection attempt that gives up after a
// bounded wait, sends that can never raise SIGPIPE, and non-blocking receives. Every call that can
// fail says why in words (for tests and diagnostics); callers that only need yes/no may pass null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/unique_fd.h"

namespace platform {

// The all-ones address, which is also what a text that is not a dotted IPv4 address parses to.
inline constexpr std::uint32_t kInvalidAddress = 0xFFFFFFFFu;

// Dotted text to an address in network byte order, with the classic inet_addr rules ("1.2.3.4",
// also the short and hex forms); anything else, and any text holding a NUL byte, gives
// kInvalidAddress.
std::uint32_t ParseDottedAddress(const std::string& text);

// Host order (first dotted field in the most significant byte) to network order and back.
std::uint32_t HostToNetwork32(std::uint32_t value);
std::uint32_t NetworkToHost32(std::uint32_t value);

// A new AF_INET stream socket (close-on-exec) with Nagle's algorithm off (TCP_NODELAY): every
// printer command is a message of its own with deliberate waits between them, and must leave when
// it is sent, not wait for the printer to acknowledge the one before (a printer that delays its
// ACKs would hold it back by up to its ACK delay). Invalid on failure.
UniqueFd TcpCreate(std::string* error);

// SO_RCVTIMEO / SO_SNDTIMEO in milliseconds.
bool TcpSetReceiveTimeout(int fd, unsigned ms, std::string* error);
bool TcpSetSendTimeout(int fd, unsigned ms, std::string* error);

bool SetNonBlocking(int fd, std::string* error);

// Starts a connection on a non-blocking socket and waits at most waitMs for it to finish. On
// Linux a refused or failed connection also makes the socket writable, so writability alone
// proves nothing: the socket counts as connected only when its pending error (SO_ERROR) is 0 and
// it has a peer. A connect that fails at once (no route, broadcast address) fails at once.
bool TcpConnect(int fd, std::uint32_t addressNetworkOrder, std::uint16_t port, unsigned waitMs,
                std::string* error);

// One send call with MSG_NOSIGNAL (a peer that hung up gives EPIPE, never a signal) and
// MSG_DONTWAIT. *sent is the count the kernel took (0 on failure). False when the call failed.
bool TcpSendOnce(int fd, const void* bytes, std::size_t length, std::size_t* sent,
                 std::string* error);

// Sends all length bytes with MSG_NOSIGNAL, waiting for the socket to take more whenever it is
// full. Gives up (false) when the peer takes no byte for idleMs, or on an error; *sent is then
// the count that went. Zero bytes: true at once.
bool TcpSendAll(int fd, const void* bytes, std::size_t length, unsigned idleMs, std::size_t* sent,
                std::string* error);

// One non-blocking recv call for at most *count bytes; on success *count is what arrived (0: the
// peer closed). On failure (including "nothing has arrived yet") *count is left as it was.
bool TcpReceiveOnce(int fd, void* buffer, std::size_t* count, std::string* error);

}  // namespace platform
