// Shorthands the procedures use to build their messages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tillora/procedures/Report.h"

namespace tillora {

// A title the window shows in the same words in both languages.
constexpr BilingualText Title(const char* words) {
  return {words, words};
}

inline Message Said(Severity severity, BilingualText title, BilingualText text,
                    std::vector<std::string> args = {}, std::string reason = {}) {
  Message m;
  m.severity = severity;
  m.title = title;
  m.text = text;
  m.args = std::move(args);
  m.reason = std::move(reason);
  return m;
}

}  // namespace tillora
