#include "tillora/netconfig/ProcedureParts.h"

#include "tillora/netconfig/ConfigGuard.h"
#include "tillora/netconfig/Procedures.h"
#include "tillora/procedures/Tell.h"
#include "tillora/protocol/NetConfig.h"

namespace tillora {

Message NoNetworkRight() {
  // A check before any change, not a failed call: there is no system reason to pass on.
  return Said(Severity::Error, Title("Error"), msg::kNoNetworkRight, {kRightsSection});
}

Message GiveBackFailed(const std::string& error) {
  return Said(Severity::Error, Title("Error"), msg::kGiveBackFailed, {error}, error);
}

std::optional<Bytes> TakeConfigPreamble(Report& report) {
  const ConfigGuardSetting setting = ReadConfigGuard();
  if (!setting.usable()) {
    const std::string problem =
        Text(BilingualText{setting.problemChinese.c_str(), setting.problem.c_str()});
    report.Tell(Said(Severity::Error, Title("Error"), msg::kGuardUnusable,
                     {kConfigGuardVariable, problem}));
    return std::nullopt;
  }
  return BuildConfigPreamble(setting.guard);
}

}  // namespace tillora
