/*
 * Turns the guard setting into either a guard to send or a problem worded in two languages.
 * ReadConfigGuard fetches the environment value at each call and leaves the decision to
 * ConfigGuardFrom, which needs no environment itself.
 */
#include "tillora/netconfig/ConfigGuard.h"

#include <cstdlib>
#include <string_view>

#include "tillora/protocol/NetConfig.h"

namespace tillora {

namespace {

// The same finding as ValidateConfigGuard, worded for the Chinese interface.
std::string ChineseProblem(std::string_view text) {
  if (text.size() != kConfigGuardLength) {
    return "必须正好是16个字符, 现在是" + std::to_string(text.size()) + "个。";
  }
  // Positions are told from 1: a tab at i = 2 is reported as number 3.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c > 0x7E) {
      return "只能包含可打印的ASCII字符; 第" + std::to_string(i + 1) + "个字符不是。";
    }
  }
  // Reached when neither check objects; keep both in step with ValidateConfigGuard, or a refused
  // setting carries no Chinese reason.
  return {};
}

}  // namespace

ConfigGuardSetting ConfigGuardFrom(const char* value) {
  ConfigGuardSetting setting;
  // Only an unset variable gets the built-in guard; one set to an empty string goes on to the
  // check.
  if (value == nullptr) {
    setting.guard = std::string(kDefaultConfigGuard);
    return setting;
  }
  if (auto problem = ValidateConfigGuard(value)) {
    setting.problem = *problem;
    setting.problemChinese = ChineseProblem(value);
    return setting;
  }
  setting.guard = value;
  return setting;
}

ConfigGuardSetting ReadConfigGuard() {
  return ConfigGuardFrom(std::getenv(kConfigGuardVariable));
}

}  // namespace tillora
