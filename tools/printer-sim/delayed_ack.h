// A printer whose TCP stack delays its ACKs, as embedded stacks commonly do: the virtual printer's
// connections leave Linux's quick-ACK mode, so a segment is acknowledged only with the next
// reply or when the delayed-ACK timer fires (40 ms or more). A sender that waits for the ACK of
// one small message before sending the next (Nagle's algorithm) then holds the next one back.
#pragma once

namespace printersim {

// Clears TCP_QUICKACK on a connection. Linux may return to quick-ACK mode by itself, so this is
// done again after every read. False when the socket refuses it (not TCP).
bool DelayAcks(int fd);

}  // namespace printersim
