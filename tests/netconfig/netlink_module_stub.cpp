// Modules that are not the netlink module a program expects, each in one way: built with
// STUB_NO_TABLE it exports no table, with STUB_VERSION it offers another version, with
// STUB_SHORT its table ends early, with STUB_NULL its function gives no table.
#include "platform/netlink_ops.h"

#ifdef STUB_NO_TABLE
extern "C" __attribute__((visibility("default"))) int tillora_netlink_something_else() {
  return 0;
}
#else
namespace {
#ifdef STUB_VERSION
constexpr tillora_netlink_ops kOps{STUB_VERSION, sizeof(tillora_netlink_ops),
                                   nullptr,      nullptr,
                                   nullptr,      nullptr,
                                   nullptr,      nullptr,
                                   nullptr,      nullptr,
                                   nullptr};
#else
constexpr tillora_netlink_ops kOps{TILLORA_NETLINK_OPS_VERSION,
                                   offsetof(tillora_netlink_ops, list_links),
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
#endif
}  // namespace

extern "C" __attribute__((visibility("default"))) const tillora_netlink_ops*
tillora_netlink_module_ops() {
#ifdef STUB_NULL
  return nullptr;
#else
  return &kOps;
#endif
}
#endif
