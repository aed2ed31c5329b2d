/*
 * Answers each question by whether an entry exists in the link's sysfs directory; a lookup that
 * fails counts as absent.
 */
#include "platform/net_sysfs.h"

#include <filesystem>
#include <system_error>

namespace platform {
namespace {

bool Has(const std::string& sysClassNet, const std::string& name, const char* entry) {
  // The name must stay one path component: a slash or ".." would lead the lookup out of the link's
  // directory.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    return false;
  }
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(sysClassNet) / name / entry, ec);
}

}  // namespace

bool NetLinkIsWireless(const std::string& sysClassNet, const std::string& name) {
  return Has(sysClassNet, name, "wireless") || Has(sysClassNet, name, "phy80211");
}

bool NetLinkHasDevice(const std::string& sysClassNet, const std::string& name) {
  return Has(sysClassNet, name, "device");
}

}  // namespace platform
