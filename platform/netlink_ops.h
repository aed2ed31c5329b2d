// The table of operations the netlink module (libtillora-netlink.so) offers: the only place
// where the programs' code meets the netlink library. The module is opened only while a
// platform::Netlink lives, so a program that never reads or changes the computer's addresses
// never maps the library nor runs its start-up code.
//
// The boundary is plain C: nothing allocated on one side is freed on the other, and nothing of
// the C++ runtime crosses it (the command line links its runtime in; the module needs none).
// Strings and byte arrays handed to a visitor live until the visitor returns.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {

// Raised whenever a member changes meaning or order; members are only ever added at the end
// within one version.
#define TILLORA_NETLINK_OPS_VERSION 1u
// The one symbol the module exports: a function returning its table.
#define TILLORA_NETLINK_OPS_SYMBOL "tillora_netlink_module_ops"

struct tn_sock;  // one connected rtnetlink socket

// Which step of a call failed; code is then the library's own negative error code (0 where the
// step has none, as for TN_OUT_OF_MEMORY and TN_NO_SUCH_LINK).
enum tn_step {
  TN_OK = 0,
  TN_OUT_OF_MEMORY,
  TN_CONNECT,
  TN_READ_LINKS,
  TN_READ_ADDRESSES,
  TN_SET_ADDRESS,
  TN_SET_LABEL,
  TN_ADD_ADDRESS,
  TN_ADDRESS_PRESENT,  // adding: the kernel already has this address
  TN_DELETE_ADDRESS,
  TN_READ_NEIGHBOURS,
  TN_DELETE_NEIGHBOUR,
  TN_NO_SUCH_LINK,
};

struct tn_status {
  int step;  // tn_step
  int code;
};

struct tn_link {
  int index;
  const char* name;  // never null
  unsigned arp_type;
  unsigned flags;    // IFF_*
  const char* kind;  // null for a plain card
};

struct tn_address {
  int ifindex;
  uint8_t address[4];
  int prefix_length;
  const char* label;  // null when the kernel gave none
  uint32_t valid_lifetime;
  uint32_t create_time;  // 1/100 s since boot
};

struct tn_neighbour {
  int ifindex;
  uint8_t address[4];
  int state;              // NUD_* bits, negative when unknown
  const uint8_t* lladdr;  // null (and length 0) while unresolved
  size_t lladdr_length;
};

// One IPv4 address of one link as an add or delete names it.
struct tn_address_request {
  int ifindex;
  uint8_t address[4];
  int prefix_length;          // 0 to 32, checked by the caller
  const char* label;          // null: none (the link's name)
  uint32_t lifetime_seconds;  // adding only; 0: permanent
};

typedef void (*tn_link_visitor)(void* context, const struct tn_link* link);
typedef void (*tn_address_visitor)(void* context, const struct tn_address* address);
typedef void (*tn_neighbour_visitor)(void* context, const struct tn_neighbour* neighbour);

struct tillora_netlink_ops {
  uint32_t version;  // TILLORA_NETLINK_OPS_VERSION of the module
  uint32_t size;     // sizeof the module's table
  // The library's words for one of its error codes.
  const char* (*error_text)(int code);
  struct tn_status (*open)(struct tn_sock** sock);
  void (*close)(struct tn_sock* sock);
  // Every link, in the kernel's order.
  struct tn_status (*list_links)(struct tn_sock* sock, tn_link_visitor visit, void* context);
  // The IPv4 addresses of one link, in the kernel's order.
  struct tn_status (*list_ipv4_addresses)(struct tn_sock* sock, int ifindex,
                                          tn_address_visitor visit, void* context);
  struct tn_status (*add_ipv4_address)(struct tn_sock* sock,
                                       const struct tn_address_request* request);
  struct tn_status (*delete_ipv4_address)(struct tn_sock* sock,
                                          const struct tn_address_request* request);
  // Every IPv4 neighbour row, in the kernel's order.
  struct tn_status (*list_ipv4_neighbours)(struct tn_sock* sock, tn_neighbour_visitor visit,
                                           void* context);
  // Deletes the learned IPv4 neighbours of one link (TN_NO_SUCH_LINK when no link has it).
  struct tn_status (*flush_ipv4_neighbours)(struct tn_sock* sock, int ifindex);
};

typedef const struct tillora_netlink_ops* (*tillora_netlink_ops_fn)(void);

}  // extern "C"
