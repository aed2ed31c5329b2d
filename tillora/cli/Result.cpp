/*
 * Shapes a command's result for its two readers: one-line text for a person and a JSON object for
 * a program. OneLine folds a text before it is stored in a Told, LineOf joins a Told's text and
 * reason, and ToJson puts the whole Result into one object. Nothing here prints; the callers write
 * the strings out.
 */
#include "tillora/cli/Result.h"

#include <utility>

#include "tillora/cli/Inputs.h"
#include "tillora/resources/messages.h"

namespace tillora::cli {

std::string OneLine(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      blank = !out.empty();
      continue;
    }
    // A break waits in blank until a character follows, so a run of breaks gives one space and
    // breaks at either end give none: "A\r\n\r\nB\n" becomes "A B". blank is set only once out has
    // text, which keeps out.back() valid.
    if (blank && c != ' ' && out.back() != ' ') out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::string LineOf(const Told& told) {
  if (told.reason.empty()) return told.text;
  return told.text + ": " + told.reason;
}

nlohmann::json FlagsJson(const StatusFlags& flags) {
  return {{"paperless", flags.Paperless},      {"move_paper", flags.MovePaper},
          {"cut_paper", flags.CutPaper},       {"drawer_opened", flags.DrawerOpened},
          {"cover_opened", flags.CoverOpened}, {"system_busy", flags.SystemBusy}};
}

std::string FlagsLine(const StatusFlags& flags) {
  // The monitor window's box names, in its order.
  const std::pair<BilingualText, bool> shown[] = {
      {{"缺纸", "Paperless"}, flags.Paperless}, {{"钱箱开", "DrawerOpened"}, flags.DrawerOpened},
      {{"走纸", "MovePaper"}, flags.MovePaper}, {{"面盖开", "CoverOpened"}, flags.CoverOpened},
      {{"切纸", "CutPaper"}, flags.CutPaper},   {{"系统忙", "SystemBusy"}, flags.SystemBusy}};
  std::string out;
  for (const auto& [name, set] : shown) {
    if (!out.empty()) out += ' ';
    out += (set ? "+" : "-") + Text(name);
  }
  return out;
}

nlohmann::json ToJson(const Result& result) {
  nlohmann::json out;
  out["command"] = VerbName(result.verb);
  // ok follows the exit code alone: a failure that was told does not turn it false.
  out["ok"] = result.exit == kExitDone;
  out["exit"] = result.exit;
  const Told* last = result.told.empty() ? nullptr : &result.told.back();
  // The failure that ended the command, else the last thing told.
  for (const Told& t : result.told)
    if (t.failure) last = &t;
  out["message"] = last ? last->text : "";
  out["reason"] = last ? last->reason : "";
  nlohmann::json messages = nlohmann::json::array();
  for (const Told& t : result.told)
    messages.push_back({{"text", t.text}, {"reason", t.reason}, {"failure", t.failure}});
  out["messages"] = messages;
  // address, flags and data are left out when they have no value, while message and reason are
  // there even when empty.
  if (result.address) out["address"] = FormatDotted(*result.address);
  if (result.flags) out["flags"] = FlagsJson(*result.flags);
  if (!result.data.is_null()) out["data"] = result.data;
  out["elapsed_ms"] = result.elapsedMs;
  return out;
}

}  // namespace tillora::cli
