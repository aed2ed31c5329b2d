// Recording stand-ins for the computer's network side, the printer link and the clock, all
// writing to one event list, so that a test compares the whole order of address changes, ARP
// work, connections, sends, waits and message boxes with the order it expects.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/support/bytes.h"
#include "tests/support/ipv4.h"
#include "tillora/hostnet/ConfigHost.h"
#include "tillora/links/ConfigLink.h"

namespace nctest {

using namespace tillora;

using Events = std::vector<std::string>;
using Seq = std::vector<std::string>;
using testbytes::ToHex;
using testnet::Addr;
using testnet::Dotted;

// The computer: its own address and mask never change in the snapshot (as with the real adapter,
// a temporary address is not the computer's own). Queries are not recorded; changes and ARP work
// are.
class RecordingHost : public ConfigHost {
 public:
  explicit RecordingHost(Events& events) : events_(events) {}

  std::uint32_t own = Addr(10, 1, 2, 30);
  std::uint32_t mask = 0xFFFFFF00;
  // Interface of the printer's ARP row per address; flushing the interface removes the rows of
  // that interface unless sticky.
  mutable std::map<std::uint32_t, std::int32_t> arpRows;
  bool stickyRows = false;
  // Addresses whose ARP row shows the ID bytes being asked about.
  std::set<std::uint32_t> idConfirmed;
  // Whether the program holds CAP_NET_ADMIN.
  bool mayChange = true;
  // Giving the own address back fails with these words when set (the kernel refused).
  std::string giveBackError;

  bool FlushOwnArp() override {
    events_.push_back("flush-own-arp");
    return Allowed();
  }
  bool GetAddress(std::uint32_t& address) override {
    address = own;
    return true;
  }
  bool IsInSubnet(std::uint32_t address) override { return (address & mask) == (own & mask); }
  bool SameSubnet(std::uint32_t x, std::uint32_t y) const override {
    return (x & mask) == (y & mask);
  }
  bool SetAddressValue(std::uint32_t address) override {
    events_.push_back("set-value " + Dotted(address));
    return Allowed() && (address != own || giveBackError.empty());
  }
  bool FindArpEntry(std::uint32_t address, std::int32_t& ifindex) const override {
    events_.push_back("find-arp " + Dotted(address));
    auto it = arpRows.find(address);
    if (it == arpRows.end()) return false;
    ifindex = it->second;
    return true;
  }
  bool FlushInterfaceArp(std::int32_t ifindex) const override {
    events_.push_back("flush-if " + std::to_string(ifindex));
    if (!Allowed()) return false;
    if (!stickyRows) {
      for (auto it = arpRows.begin(); it != arpRows.end();) {
        it = it->second == ifindex ? arpRows.erase(it) : std::next(it);
      }
    }
    return true;
  }
  bool FlushArpFor(std::uint32_t address) const override {
    events_.push_back("flush-arp-for " + Dotted(address));
    return Allowed();
  }
  bool ArpEntryMatches(std::uint32_t address,
                       const std::array<std::uint8_t, 4>& id) const override {
    events_.push_back("arp-matches " + Dotted(address) + " " +
                      ToHex(Bytes{id[0], id[1], id[2], id[3]}));
    return idConfirmed.count(address) != 0;
  }
  bool MayChangeNetwork() const override { return mayChange; }
  // A temporary address takes the adapter's own prefix.
  bool IsSubnetBroadcast(std::uint32_t address) const override {
    return (address & ~mask) == ~mask;
  }
  const std::string& lastError() const override {
    return refused_.empty() ? giveBackError : refused_;
  }

 private:
  // Without CAP_NET_ADMIN the kernel refuses every change to addresses and ARP rows.
  bool Allowed() const {
    if (mayChange) return true;
    refused_ = "Operation not permitted";
    return false;
  }

  Events& events_;
  mutable std::string refused_;
};

// The link: connections succeed to the endpoints ("a.b.c.d:port") listed as answering.
class RecordingLink : public ConfigLink {
 public:
  explicit RecordingLink(Events& events) : events_(events) {}

  std::set<std::string> answering;
  std::uint16_t port = 9100;

  bool SetPort(std::uint16_t p) override {
    events_.push_back("port " + std::to_string(p));
    port = p;
    return true;
  }
  bool ConnectAddress(std::uint32_t address) override {
    return Note("connect-address " + Dotted(address) + ":" + std::to_string(port));
  }
  bool Send(const Bytes& bytes) override {
    // A closed link sends nothing, as a closed socket would not.
    if (!connected) {
      events_.push_back("send-unconnected " + ToHex(bytes));
      return false;
    }
    events_.push_back("send " + ToHex(bytes));
    sent.push_back(bytes);
    return true;
  }
  bool Close() override {
    events_.push_back("close");
    connected = false;
    return true;
  }
  std::string LastError() const override { return connected ? "" : "Connection refused"; }
  std::vector<Bytes> sent;

 private:
  bool Note(const std::string& event) {
    events_.push_back(event);
    const std::string endpoint = event.substr(event.find(' ') + 1);
    connected = answering.count(endpoint) != 0;
    return connected;
  }
  bool connected = false;
  Events& events_;
};

// A virtual clock that also writes its sleeps into the event list; onSleep looks at the window
// while the procedure waits.
class RecordingClock : public platform::VirtualClock {
 public:
  explicit RecordingClock(Events& events) : events_(events) {}
  void Sleep(unsigned ms) override {
    VirtualClock::Sleep(ms);
    events_.push_back("sleep " + std::to_string(ms));
    if (onSleep) onSleep(ms);
  }
  std::function<void(unsigned)> onSleep;

 private:
  Events& events_;
};

}  // namespace nctest
