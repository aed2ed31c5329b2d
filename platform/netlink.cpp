/*
 * Turns the netlink module's C table into calls on strings and vectors. The constructor acquires
 * the module and opens one socket through it; each operation checks ok() first, hands that socket
 * to the table, and has StepText put a failed step and its code into words. Lists arrive row by
 * row through lambdas without captures, which find their target through the void* context and copy
 * what they keep during the visit. Adding and deleting build their request with the same helper.
 */
#include "platform/netlink.h"

#include <net/if.h>

#include <cstring>
#include <utility>

#include "platform/net_sysfs.h"
#include "platform/netlink_module.h"
#include "platform/netlink_ops.h"

namespace platform {
namespace {

// Returns false so that a caller can report and leave in one statement; a null error drops the
// text.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The words for a failed step: what was being done, then the library's words for its code.
std::string StepText(const tillora_netlink_ops& ops, const tn_status& status, int ifindex) {
  // The code's text comes from the module's own table, so the module must still be held when the
  // words are made.
  const auto with = [&](const char* what) {
    return std::string(what) + ": " + ops.error_text(status.code);
  };
  switch (status.step) {
    case TN_OUT_OF_MEMORY:
      return "out of memory";
    case TN_CONNECT:
      return with("opening the rtnetlink socket");
    case TN_READ_LINKS:
      return with("reading the links");
    case TN_READ_ADDRESSES:
      return with("reading the addresses");
    case TN_SET_ADDRESS:
      return with("setting the address");
    case TN_SET_LABEL:
      return with("setting the address label");
    // Both steps come from the same add request and read alike; AddIpv4Address tells them apart by
    // the step, not by the text.
    case TN_ADD_ADDRESS:
    case TN_ADDRESS_PRESENT:
      return with("adding the address");
    case TN_DELETE_ADDRESS:
      return with("deleting the address");
    case TN_READ_NEIGHBOURS:
      return with("reading the neighbour table");
    case TN_DELETE_NEIGHBOUR:
      return with("deleting a neighbour");
    // The module sends this step with code 0, so the index takes the place of the library's words.
    case TN_NO_SUCH_LINK:
      return "no interface has index " + std::to_string(ifindex);
    default:
      return "netlink module step " + std::to_string(status.step) + " failed";
  }
}

// Stops a bad prefix before the module is called: 0 and 32 pass, -1 and 33 do not.
bool CheckPrefix(int prefixLength, std::string* error) {
  if (prefixLength >= 0 && prefixLength <= 32) return true;
  return Fail(error, "prefix length " + std::to_string(prefixLength) + " is not 0 to 32");
}

// The request borrows label's characters instead of copying them, so the string must outlive every
// use of the request. The lifetime stays 0, which means permanent, unless the caller sets it.
tn_address_request Request(int ifindex, const Ipv4Bytes& address, int prefixLength,
                           const std::string& label) {
  tn_address_request request{};
  request.ifindex = ifindex;
  std::memcpy(request.address, address.data(), address.size());
  request.prefix_length = prefixLength;
  // Null makes the module leave the label out of the message altogether.
  request.label = label.empty() ? nullptr : label.c_str();
  return request;
}

// Carries two things through the visitor's single context pointer. Both are borrowed, from the
// caller and from the Netlink object, so a scan is good for one list call.
struct LinkScan {
  std::vector<NetLinkInfo>* links;
  const std::string* sysClassNet;
};

struct AddressScan {
  std::vector<NetAddressInfo>* addresses;
};

}  // namespace

// The handle was allocated inside the module, so it goes back through the same table; ops must
// still point into a loaded module here.
void Netlink::SockCloser::operator()(tn_sock* sock) const {
  ops->close(sock);
}

Netlink::Netlink(std::string sysClassNet) : sysClassNet_(std::move(sysClassNet)) {
  // On failure the reason lands in openError_ and sock_ stays null, which is what ok() looks at.
  module_ = NetlinkModule::Acquire(&openError_);
  if (!module_) return;
  const tillora_netlink_ops& ops = module_->ops();
  tn_sock* raw = nullptr;
  const tn_status status = ops.open(&raw);
  if (status.step != TN_OK) {
    // The words are made before the reset because ops refers into the module.
    openError_ = StepText(ops, status, 0);
    module_.reset();  // nothing left to do with the library
    return;
  }
  sock_ = std::unique_ptr<tn_sock, SockCloser>(raw, SockCloser{&ops});
}

Netlink::~Netlink() = default;

bool Netlink::ListLinks(std::vector<NetLinkInfo>* links, std::string* error) const {
  links->clear();
  if (!ok()) return Fail(error, openError_);
  LinkScan scan{links, &sysClassNet_};
  const auto visit = [](void* context, const tn_link* link) {
    auto* s = static_cast<LinkScan*>(context);
    NetLinkInfo info;
    info.index = link->index;
    info.name = link->name;
    info.arpType = link->arp_type;
    info.loopback = (link->flags & IFF_LOOPBACK) != 0;
    // This and hasDevice are looked up in sysfs by name, while the other fields come from the
    // netlink dump.
    info.wireless = NetLinkIsWireless(*s->sysClassNet, info.name);
    info.up = (link->flags & IFF_UP) != 0;
    // The type may be null, and a std::string must not be assigned from a null pointer.
    if (link->kind) info.kind = link->kind;
    info.hasDevice = NetLinkHasDevice(*s->sysClassNet, info.name);
    s->links->push_back(std::move(info));
  };
  const tn_status status = module_->ops().list_links(sock_.get(), visit, &scan);
  if (status.step != TN_OK) {
    // After a failure the caller gets an empty list, not part of one.
    links->clear();
    return Fail(error, StepText(module_->ops(), status, 0));
  }
  return true;
}

bool Netlink::ListIpv4Addresses(int ifindex, std::vector<NetAddressInfo>* addresses,
                                std::string* error) const {
  addresses->clear();
  if (!ok()) return Fail(error, openError_);
  AddressScan scan{addresses};
  const auto visit = [](void* context, const tn_address* address) {
    NetAddressInfo info;
    info.ifindex = address->ifindex;
    std::memcpy(info.address.data(), address->address, info.address.size());
    info.prefixLength = address->prefix_length;
    if (address->label) info.label = address->label;
    // 0xFFFFFFFF is the kernel's "forever".
    info.finiteLifetime = address->valid_lifetime != 0xFFFFFFFFu;
    info.createdHundredths = address->create_time;
    static_cast<AddressScan*>(context)->addresses->push_back(info);
  };
  const tn_status status = module_->ops().list_ipv4_addresses(sock_.get(), ifindex, visit, &scan);
  if (status.step != TN_OK) {
    addresses->clear();
    return Fail(error, StepText(module_->ops(), status, ifindex));
  }
  return true;
}

// Default options mean no label of its own and a permanent address.
Netlink::AddResult Netlink::AddIpv4Address(int ifindex, const Ipv4Bytes& address, int prefixLength,
                                           std::string* error) const {
  return AddIpv4Address(ifindex, address, prefixLength, NetAddressOptions{}, error);
}

// *error is filled for AlreadyPresent as well as for Failed, so callers must decide by the result
// and not by whether there is text.
Netlink::AddResult Netlink::AddIpv4Address(int ifindex, const Ipv4Bytes& address, int prefixLength,
                                           const NetAddressOptions& options,
                                           std::string* error) const {
  if (!ok()) {
    Fail(error, openError_);
    return AddResult::Failed;
  }
  if (!CheckPrefix(prefixLength, error)) return AddResult::Failed;
  // The kernel keeps IFNAMSIZ bytes with the terminator.
  if (options.label.size() >= IF_NAMESIZE) {
    // IF_NAMESIZE is 16, so a label of 15 characters passes and one of 16 ends here.
    Fail(error, "address label \"" + options.label + "\" is longer than 15 characters");
    return AddResult::Failed;
  }
  // The label pointer leads into options.label, which lives until this call returns.
  tn_address_request request = Request(ifindex, address, prefixLength, options.label);
  request.lifetime_seconds = options.lifetimeSeconds;
  const tn_status status = module_->ops().add_ipv4_address(sock_.get(), &request);
  if (status.step == TN_OK) return AddResult::Added;
  Fail(error, StepText(module_->ops(), status, ifindex));
  return status.step == TN_ADDRESS_PRESENT ? AddResult::AlreadyPresent : AddResult::Failed;
}

bool Netlink::DeleteIpv4Address(int ifindex, const Ipv4Bytes& address, int prefixLength,
                                std::string* error) const {
  // The empty label becomes null in the request, so the address is named by link, value and prefix
  // alone.
  return DeleteIpv4Address(ifindex, address, prefixLength, std::string(), error);
}

bool Netlink::DeleteIpv4Address(int ifindex, const Ipv4Bytes& address, int prefixLength,
                                const std::string& label, std::string* error) const {
  if (!ok()) return Fail(error, openError_);
  if (!CheckPrefix(prefixLength, error)) return false;
  const tn_address_request request = Request(ifindex, address, prefixLength, label);
  const tn_status status = module_->ops().delete_ipv4_address(sock_.get(), &request);
  if (status.step != TN_OK) return Fail(error, StepText(module_->ops(), status, ifindex));
  return true;
}

bool Netlink::ListIpv4Neighbours(std::vector<NetNeighbourInfo>* rows, std::string* error) const {
  rows->clear();
  if (!ok()) return Fail(error, openError_);
  const auto visit = [](void* context, const tn_neighbour* neighbour) {
    NetNeighbourInfo row;
    row.ifindex = neighbour->ifindex;
    std::memcpy(row.address.data(), neighbour->address, row.address.size());
    // The library gives a negative state for a row that carries none; a plain cast would turn -1
    // into 0xFFFFFFFF, with every NUD bit set.
    row.state = neighbour->state < 0 ? 0u : static_cast<unsigned>(neighbour->state);
    // The bytes belong to the module's cache and are copied here; without them the vector stays
    // empty.
    if (neighbour->lladdr) {
      row.lladdr.assign(neighbour->lladdr, neighbour->lladdr + neighbour->lladdr_length);
    }
    static_cast<std::vector<NetNeighbourInfo>*>(context)->push_back(std::move(row));
  };
  const tn_status status = module_->ops().list_ipv4_neighbours(sock_.get(), visit, rows);
  if (status.step != TN_OK) {
    rows->clear();
    return Fail(error, StepText(module_->ops(), status, 0));
  }
  return true;
}

bool Netlink::FlushIpv4Neighbours(int ifindex, std::string* error) const {
  if (!ok()) return Fail(error, openError_);
  const tn_status status = module_->ops().flush_ipv4_neighbours(sock_.get(), ifindex);
  // The index is needed for the text: a missing link 7 gives "no interface has index 7". Rows
  // deleted before a later failure stay deleted.
  if (status.step != TN_OK) return Fail(error, StepText(module_->ops(), status, ifindex));
  return true;
}

}  // namespace platform
