// Whether the calling thread holds a capability in its effective set: the kernel checks that set
// when the thread asks for a privileged change. And whether a program this process starts would
// hold one.
#pragma once

#include <string>

namespace platform {

// cap: a CAP_* number. False when the kernel cannot say.
bool HasEffectiveCapability(int cap);
// CAP_NET_ADMIN: needed to add or remove addresses and to delete neighbour rows.
bool HasNetAdmin();

// Whether the program at path, started by this process with execve, would hold cap in its
// effective set, as the kernel works it out at exec: this user may run the file, and either the
// file's own capability set (the security.capability attribute, with its effective bit) grants
// it, or this process runs as root, or it is in the ambient set; and the bounding set lets it
// through, the file system is not mounted nosuid and no_new_privs does not stop the gain. False
// with *why in words otherwise.
bool ExecGainsCapability(const std::string& path, int cap, std::string* why);

}  // namespace platform
