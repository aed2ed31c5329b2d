/*
 * Writes a refusal as text and reads it back through one shared table, so both directions use the
 * same names.
 */
#include "tillora/hostnet/HelperRefusal.h"

#include <array>
#include <utility>

namespace tillora {

namespace hostadapter {
namespace {

// A Refusal without a row here goes out as bare words and loses its kind.
constexpr std::array<std::pair<Refusal, const char*>, 11> kNames{{
    {Refusal::NotAdapter, "not-adapter"},
    {Refusal::WrongPrefix, "wrong-prefix"},
    {Refusal::OneAtATime, "one-at-a-time"},
    {Refusal::OwnAddress, "own-address"},
    {Refusal::Gateway, "gateway"},
    {Refusal::KnownNeighbour, "known-neighbour"},
    {Refusal::NetworkOrBroadcast, "network-or-broadcast"},
    {Refusal::Answered, "answered"},
    {Refusal::NotTemporary, "not-temporary"},
    {Refusal::NotOwner, "not-owner"},
    {Refusal::TakesOthers, "takes-others"},
}};

constexpr const char* kRefused = "refused ";

}  // namespace

std::string RefusalAnswer(Refusal refusal, const std::string& words) {
  for (const auto& [r, name] : kNames) {
    if (r == refusal) return std::string(kRefused) + name + ": " + words;
  }
  return words;
}

Refusal ReadRefusal(const std::string& answer, std::string* words) {
  // CHostAdapter::RunHelper passes one string as both answer and words: this is then a
  // self-assignment, and rest below is a copy, so overwriting *words is harmless.
  if (words) *words = answer;
  if (answer.rfind(kRefused, 0) != 0) return Refusal::None;
  // 8 is the length of kRefused: "refused gateway: in use" leaves "gateway: in use".
  const std::string rest = answer.substr(8);
  for (const auto& [r, name] : kNames) {
    const std::string head = std::string(name) + ": ";
    if (rest.rfind(head, 0) == 0) {
      if (words) *words = rest.substr(head.size());
      return r;
    }
  }
  // An unknown name gives None, and *words keeps the whole text, prefix included.
  return Refusal::None;
}

}  // namespace hostadapter

}  // namespace tillora
