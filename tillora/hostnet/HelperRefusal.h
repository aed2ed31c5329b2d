// Why the network helper refused a request, as the helper names it on its answer line and the
// program reads it back: "error: refused NAME: WORDS". A refusal means the helper changed
// nothing; the program shows each kind in a box of its own.
#pragma once

#include <string>

namespace tillora {

namespace hostadapter {

enum class Refusal {
  None,
  NotAdapter,          // the interface is not the adapter the program works on
  WrongPrefix,         // the prefix length is not the adapter's own
  OneAtATime,          // the adapter already carries a temporary address
  OwnAddress,          // already an address of this computer
  Gateway,             // the gateway of a route
  KnownNeighbour,      // a host the computer knows as reachable holds it
  NetworkOrBroadcast,  // the network or broadcast address of its subnet
  Answered,            // another host answered the ARP request for it
  NotTemporary,        // remove: no temporary address of that value on the adapter
  NotOwner,            // remove: the temporary address belongs to another running process
  TakesOthers,         // remove: the kernel would delete further addresses with it
};

// The answer text of a refusal, without the leading "error: ".
std::string RefusalAnswer(Refusal refusal, const std::string& words);
// Reads what the helper client returned after "error: ". None for any other failure; *words gets
// the words after the name (the whole text for None).
Refusal ReadRefusal(const std::string& answer, std::string* words);

}  // namespace hostadapter

}  // namespace tillora
