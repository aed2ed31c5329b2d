// Whether the calling thread holds a capability in its effective set: the kernel checks that set
// when the thread asks for a privileged change.
#pragma once

namespace platform {

// cap: a CAP_* number. False when the kernel cannot say.
bool HasEffectiveCapability(int cap);
// CAP_NET_ADMIN: needed to add or remove addresses and to delete neighbour rows.
bool HasNetAdmin();

}  // namespace platform
