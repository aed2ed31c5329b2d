// What sysfs tells of a network link beyond rtnetlink: whether it has a wireless side and
// whether a device (a card on a bus) lies behind it. sysClassNet is "/sys/class/net" on a live
// system.
#pragma once

#include <string>

namespace platform {

// The link has an 802.11 side ("wireless" or "phy80211" in its sysfs directory).
bool NetLinkIsWireless(const std::string& sysClassNet, const std::string& name);
// The link is backed by hardware: its sysfs directory has a "device" link to a bus device.
// Bridges, VXLAN, tap, macvlan and veth links have none.
bool NetLinkHasDevice(const std::string& sysClassNet, const std::string& name);

}  // namespace platform
