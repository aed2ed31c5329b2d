// The 16 guard characters that the setup preamble carries. Built in is one fixed value; the
// environment variable TILLORA_CONFIG_GUARD replaces it for printers set up with another guard.
#pragma once

#include <string>

namespace tillora {

inline constexpr const char* kConfigGuardVariable = "TILLORA_CONFIG_GUARD";

struct ConfigGuardSetting {
  std::string guard;    // the guard to send; empty when the setting is not usable
  std::string problem;  // English: what is wrong with the setting; empty when usable
  std::string problemChinese;
  bool usable() const { return problem.empty(); }
};

// The setting from a value of the variable; nullptr means the variable is not set, which gives
// the built-in guard. A value that is set is taken as it is or refused, never replaced.
ConfigGuardSetting ConfigGuardFrom(const char* value);
// The setting as the environment holds it now.
ConfigGuardSetting ReadConfigGuard();

}  // namespace tillora
