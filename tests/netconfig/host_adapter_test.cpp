// CHostAdapter against the kernel: the test process lives in its own network namespace with a
// tun device (link type "none") and, after it, a veth pair whose other end sits in a named
// namespace standing in for the printer's network.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/unique_fd.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"
#include "tests/support/temp_dir.h"
#include "tillora/hostnet/HostAdapter.h"
#include "tillora/hostnet/HostAdapterGiveBack.h"

using namespace tillora;

namespace {

using platform::UniqueFd;

constexpr std::uint32_t kOwn = 0xC0A80A02;   // 192.168.10.2, the computer
constexpr std::uint32_t kPeer = 0xC0A80A01;  // 192.168.10.1, the other end of the cable

std::string Ip(const std::vector<std::string>& args) {
  std::string out;
  EXPECT_TRUE(testnet::Ip(args, &out)) << "ip failed: " << out;
  return out;
}

// Everything of the computer's IPv4 configuration that an address change could touch.
std::string AddressesAndRoutes() {
  return Ip({"-4", "-o", "addr", "show"}) + "--\n" + Ip({"-4", "route", "show", "table", "all"});
}

std::string Neighbours(const std::string& dev) {
  return Ip({"-4", "neigh", "show", "dev", dev});
}

sockaddr_in SockAddr(std::uint32_t value, std::uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(value);
  return sa;
}

// One blocking TCP connect, at most 3 s; 0 when connected, else the errno.
int ConnectErrno(std::uint32_t value, std::uint16_t port) {
  UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return errno;
  timeval tv{3, 0};
  setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in sa = SockAddr(value, port);
  return connect(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 ? 0 : errno;
}

// One UDP datagram: makes the kernel start resolving the address, without waiting for it.
void Poke(std::uint32_t value) {
  UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(fd.valid());
  sockaddr_in sa = SockAddr(value, 9);
  sendto(fd.get(), "x", 1, 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
}

class HostAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NETNS_OR_SKIP();
    // A tun device in tun mode has no hardware address (ARPHRD_NONE); made first, it has the
    // lower index and must be passed over.
    ASSERT_TRUE(testnet::Ip({"tuntap", "add", "tun0", "mode", "tun"}));
    tunMade_ = true;
    Ip({"link", "set", "dev", "tun0", "up"});
    Ip({"addr", "add", "10.99.0.1/24", "dev", "tun0"});
    peerNs_ = std::make_unique<testnet::NamedNetns>("hostadapter");
    ASSERT_TRUE(peerNs_->ok()) << peerNs_->error();
    veth_ = std::make_unique<testnet::VethPair>("vh0", *peerNs_, "vp0");
    ASSERT_TRUE(veth_->ok()) << veth_->error();
    ASSERT_TRUE(veth_->SetPeerMac("00:11:22:33:44:55")) << veth_->error();
    ASSERT_TRUE(veth_->AddLocalAddress("192.168.10.2/24")) << veth_->error();
    ASSERT_TRUE(veth_->AddPeerAddress("192.168.10.1/24")) << veth_->error();
    ASSERT_TRUE(veth_->Up()) << veth_->error();
  }

  void TearDown() override {
    veth2_.reset();
    veth_.reset();
    peerNs_.reset();
    if (tunMade_) testnet::Ip({"tuntap", "del", "tun0", "mode", "tun"});
  }

  void AddSecondCable() {
    veth2_ = std::make_unique<testnet::VethPair>("vh1", *peerNs_, "vp1");
    ASSERT_TRUE(veth2_->ok()) << veth2_->error();
    ASSERT_TRUE(veth2_->AddLocalAddress("192.168.20.2/24")) << veth2_->error();
    ASSERT_TRUE(veth2_->AddPeerAddress("192.168.20.1/24")) << veth2_->error();
    ASSERT_TRUE(veth2_->Up()) << veth2_->error();
  }

  bool tunMade_ = false;
  std::unique_ptr<testnet::NamedNetns> peerNs_;
  std::unique_ptr<testnet::VethPair> veth_;
  std::unique_ptr<testnet::VethPair> veth2_;
};

TEST_F(HostAdapterTest, ChoosesTheEthernetLinkPastTheTunnel) {
  ASSERT_LT(static_cast<int>(if_nametoindex("tun0")), veth_->localIndex());
  // A second address in another subnet: only the first counts.
  Ip({"addr", "add", "172.20.0.1/16", "dev", "vh0"});

  CHostAdapter adapter;
  EXPECT_EQ(adapter.adapterName(), "vh0");
  EXPECT_EQ(adapter.address(), "192.168.10.2");
  EXPECT_EQ(adapter.mask(), "255.255.255.0");
  std::uint32_t value = 0;
  EXPECT_TRUE(adapter.GetAddress(value));
  EXPECT_EQ(value, kOwn);
  std::array<std::uint8_t, 4> bytes{};
  EXPECT_TRUE(adapter.GetAddressBytes(bytes));
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{192, 168, 10, 2}));
  EXPECT_TRUE(adapter.IsInSubnet(0xC0A80AC8));   // 192.168.10.200
  EXPECT_FALSE(adapter.IsInSubnet(0xC0A80B02));  // 192.168.11.2
  EXPECT_FALSE(adapter.IsInSubnet(0xAC140005));  // 172.20.0.5, the second address's subnet
  EXPECT_TRUE(adapter.SameSubnet(0xC0A80A07, 0xC0A80AFE));
  EXPECT_FALSE(adapter.SameSubnet(0xC0A80A07, 0xC0A80B07));
}

TEST_F(HostAdapterTest, RefreshingOperationsSeeAddressChangesOthersDoNot) {
  CHostAdapter adapter;
  Ip({"addr", "del", "192.168.10.2/24", "dev", "vh0"});
  Ip({"addr", "add", "10.1.2.30/16", "dev", "vh0"});
  // SameSubnet keeps the mask as last read.
  EXPECT_FALSE(adapter.SameSubnet(0x0A010101, 0x0A010201));
  EXPECT_EQ(adapter.mask(), "255.255.255.0");
  std::uint32_t value = 0;
  adapter.GetAddress(value);
  EXPECT_EQ(value, 0x0A01021Eu);
  EXPECT_EQ(adapter.mask(), "255.255.0.0");
  EXPECT_TRUE(adapter.SameSubnet(0x0A010101, 0x0A010201));
  EXPECT_TRUE(adapter.IsInSubnet(0x0A01FF01));
}

TEST_F(HostAdapterTest, WirelessLinksArePassedOver) {
  AddSecondCable();
  testfs::TempDir sys("hostadapter-sys");
  ASSERT_FALSE(sys.path().empty());
  const std::filesystem::path& root = sys.path();
  for (const char* marker : {"wireless", "phy80211"}) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "vh0" / marker);
    std::filesystem::create_directories(root / "vh1");
    CHostAdapter adapter(root.string());
    EXPECT_EQ(adapter.adapterName(), "vh1") << marker;
    EXPECT_EQ(adapter.address(), "192.168.20.2") << marker;
  }
  // Without the marker the lower index wins.
  CHostAdapter adapter;
  EXPECT_EQ(adapter.adapterName(), "vh0");
}

TEST_F(HostAdapterTest, WithoutEthernetAdapterEverythingIsInSubnetAndNothingChanges) {
  veth_.reset();
  const std::string before = AddressesAndRoutes();
  CHostAdapter adapter;
  EXPECT_EQ(adapter.adapterName(), "");
  std::uint32_t value = 1;
  EXPECT_TRUE(adapter.GetAddress(value));
  EXPECT_EQ(value, 0u);
  EXPECT_TRUE(adapter.IsInSubnet(0x08080808));
  EXPECT_TRUE(adapter.SameSubnet(0x01010101, 0xC0A80101));
  EXPECT_FALSE(adapter.SetAddressText("192.168.123.113"));
  EXPECT_FALSE(adapter.SetAddressValue(0xC0A87B71));
  EXPECT_EQ(AddressesAndRoutes(), before);
}

TEST_F(HostAdapterTest, TemporaryAddressAnswersAndGivingBackRestoresAddressesAndRoutes) {
  Ip({"route", "add", "default", "via", "192.168.10.1"});
  ASSERT_TRUE(peerNs_->Ip({"addr", "add", "172.16.5.1/24", "dev", "vp0"}));
  const std::string before = AddressesAndRoutes();

  CHostAdapter adapter;
  std::uint32_t own = 0;
  adapter.GetAddress(own);
  ASSERT_EQ(own, kOwn);

  ASSERT_TRUE(adapter.SetAddressText("172.16.5.20")) << adapter.lastError();
  EXPECT_NE(Ip({"-4", "-o", "addr", "show", "dev", "vh0"}).find("inet 172.16.5.20/24"),
            std::string::npos);
  EXPECT_NE(Ip({"-4", "route", "show"}).find("172.16.5.0/24 dev vh0"), std::string::npos);
  // The snapshot keeps the adapter's own address.
  std::uint32_t during = 0;
  adapter.GetAddress(during);
  EXPECT_EQ(during, kOwn);
  EXPECT_EQ(adapter.address(), "192.168.10.2");
  EXPECT_FALSE(adapter.IsInSubnet(0xAC100501));

  // The printer's side connects to the computer's new address.
  UniqueFd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(listener.valid());
  const int one = 1;
  setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in any = SockAddr(INADDR_ANY, 7001);
  ASSERT_EQ(bind(listener.get(), reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  ASSERT_EQ(listen(listener.get(), 4), 0);
  EXPECT_EQ(peerNs_->RunIn([] { return ConnectErrno(0xAC100514, 7001); }), 0);
  UniqueFd accepted(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  ASSERT_TRUE(accepted.valid()) << std::strerror(errno);
  sockaddr_in local{};
  socklen_t len = sizeof local;
  getsockname(accepted.get(), reinterpret_cast<sockaddr*>(&local), &len);
  EXPECT_EQ(ntohl(local.sin_addr.s_addr), 0xAC100514u);

  // Giving the earlier address back leaves exactly what was there, default route included.
  ASSERT_TRUE(adapter.SetAddressValue(own)) << adapter.lastError();
  EXPECT_TRUE(adapter.temporaryAddresses().empty());
  EXPECT_EQ(AddressesAndRoutes(), before);
  EXPECT_NE(before.find("default via 192.168.10.1 dev vh0"), std::string::npos);
}

TEST_F(HostAdapterTest, AtMostOneTemporaryAddressAndValueBytesInOrder) {
  const std::string before = AddressesAndRoutes();
  CHostAdapter adapter;
  ASSERT_TRUE(adapter.SetAddressText("192.168.123.254"));
  // C0A87B71 is 192.168.123.113: first field in the most significant byte.
  ASSERT_TRUE(adapter.SetAddressValue(0xC0A87B71)) << adapter.lastError();
  const std::string addrs = Ip({"-4", "-o", "addr", "show", "dev", "vh0"});
  EXPECT_NE(addrs.find("inet 192.168.123.113/24"), std::string::npos) << addrs;
  EXPECT_EQ(addrs.find("192.168.123.254"), std::string::npos) << addrs;
  EXPECT_EQ(adapter.temporaryAddresses(), std::vector<std::uint32_t>{0xC0A87B71});
  // Giving the same address again changes nothing.
  EXPECT_TRUE(adapter.SetAddressText("192.168.123.113"));
  EXPECT_EQ(Ip({"-4", "-o", "addr", "show", "dev", "vh0"}), addrs);

  // A temporary address inside the own subnet is a secondary one.
  ASSERT_TRUE(adapter.SetAddressText("192.168.10.77"));
  EXPECT_NE(Ip({"-4", "-o", "addr", "show", "dev", "vh0"}).find("192.168.10.77/24"),
            std::string::npos);
  std::uint32_t own = 0;
  adapter.GetAddress(own);
  EXPECT_EQ(own, kOwn);
  ASSERT_TRUE(adapter.SetAddressText("192.168.10.2"));
  EXPECT_EQ(AddressesAndRoutes(), before);
}

TEST_F(HostAdapterTest, AdapterWithoutAddressGetsATemporaryOneWithA24Prefix) {
  Ip({"addr", "del", "192.168.10.2/24", "dev", "vh0"});
  const std::string before = AddressesAndRoutes();
  CHostAdapter adapter;
  EXPECT_EQ(adapter.adapterName(), "vh0");
  EXPECT_EQ(adapter.address(), "0.0.0.0");
  ASSERT_TRUE(adapter.SetAddressText("192.168.123.113")) << adapter.lastError();
  EXPECT_NE(Ip({"-4", "-o", "addr", "show", "dev", "vh0"}).find("inet 192.168.123.113/24"),
            std::string::npos);
  // The address it was given is not the adapter's own: the computer address stays 0.0.0.0.
  std::uint32_t value = 1;
  adapter.GetAddress(value);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(adapter.mask(), "0.0.0.0");
  ASSERT_TRUE(adapter.SetAddressValue(value));
  EXPECT_EQ(AddressesAndRoutes(), before);
}

TEST_F(HostAdapterTest, DestructorRemovesAddressStillGiven) {
  const std::string before = AddressesAndRoutes();
  {
    CHostAdapter adapter;
    ASSERT_TRUE(adapter.SetAddressText("10.1.2.31"));
    ASSERT_NE(AddressesAndRoutes(), before);
  }
  EXPECT_EQ(AddressesAndRoutes(), before);
}

// A process that takes its ending signals without giving addresses back (the command line's
// short commands) refuses to add one, with the reason, instead of leaving it behind on a signal.
// In a child of its own: the refusal lasts for the process.
TEST_F(HostAdapterTest, AProcessThatGivesNothingBackAddsNoTemporaryAddress) {
  const std::string before = AddressesAndRoutes();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    tillora::giveback::RefuseAdding();
    CHostAdapter adapter;
    const bool added = adapter.SetAddressText("10.1.2.31");
    const bool told = adapter.lastError() == "this command takes no temporary address";
    // The ARP work of the ID reset and the connection test goes on all the same.
    std::int32_t ifindex = 0;
    const bool arp =
        !adapter.FindArpEntry(0xC0A80A01, ifindex) || adapter.FlushInterfaceArp(ifindex);
    _exit(added ? 1 : !told ? 2 : !arp ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: an address was added, 2: another reason, 3: ARP failed";
  EXPECT_EQ(AddressesAndRoutes(), before);
}

TEST_F(HostAdapterTest, TemporaryAddressIsMarkedAsOursAndExpiresByItself) {
  setenv(kTemporaryLifetimeVariable, "25", 1);
  CHostAdapter adapter;
  ASSERT_TRUE(adapter.SetAddressText("10.1.2.31")) << adapter.lastError();
  unsetenv(kTemporaryLifetimeVariable);
  const std::string row = Ip({"-4", "addr", "show", "to", "10.1.2.31"});
  EXPECT_NE(row.find("vh0:tq"), std::string::npos) << row;
  EXPECT_EQ(row.find("forever"), std::string::npos) << row;
  // The kernel counts the lifetime down from the value given.
  const auto at = row.find("valid_lft ");
  ASSERT_NE(at, std::string::npos) << row;
  const int left = std::atoi(row.c_str() + at + 10);
  EXPECT_GT(left, 20) << row;
  EXPECT_LE(left, 25) << row;
}

TEST_F(HostAdapterTest, TheBroadcastAddressOfTheSubnetIsNeverGiven) {
  const std::string before = AddressesAndRoutes();
  CHostAdapter adapter;  // 192.168.10.2/24: the temporary address takes the /24 as well
  EXPECT_TRUE(adapter.IsSubnetBroadcast(0xC0A805FF));
  EXPECT_FALSE(adapter.IsSubnetBroadcast(0xC0A805FE));
  EXPECT_FALSE(adapter.SetAddressText("192.168.5.255"));
  EXPECT_NE(adapter.lastError().find("broadcast"), std::string::npos) << adapter.lastError();
  EXPECT_EQ(AddressesAndRoutes(), before);
  EXPECT_TRUE(adapter.SetAddressText("192.168.5.253")) << adapter.lastError();
}

TEST_F(HostAdapterTest, ALeftoverOfAnEarlierRunIsRemovedAndNothingElse) {
  // What someone else configured: our label without a lifetime, a lifetime with another label.
  Ip({"addr", "add", "10.7.0.1/24", "dev", "vh0", "label", "vh0:tq"});
  Ip({"addr", "add", "10.8.0.1/24", "dev", "vh0", "label", "vh0:x", "valid_lft", "300",
      "preferred_lft", "300"});
  const std::string before = AddressesAndRoutes();
  // Left by an earlier run that was killed: marked and with a lifetime. Listed first, it would
  // otherwise read as the computer's own address.
  Ip({"addr", "add", "10.9.0.1/24", "dev", "vh0", "label", "vh0:tq", "valid_lft", "60",
      "preferred_lft", "60"});
  ASSERT_NE(AddressesAndRoutes(), before);
  CHostAdapter adapter;
  EXPECT_EQ(AddressesAndRoutes(), before);
  EXPECT_EQ(adapter.address(), "192.168.10.2");
}

TEST_F(HostAdapterTest, AnotherRunningProgramsAddressIsNoLeftover) {
  const std::string before = AddressesAndRoutes();
  CHostAdapter first;
  ASSERT_TRUE(first.SetAddressText("10.1.2.31")) << first.lastError();
  const std::string held = AddressesAndRoutes();
  // A second window or a command line starting while the first is in the middle of a procedure.
  const pid_t second = fork();
  if (second == 0) {
    CHostAdapter adapter;
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(second, &status, 0), second);
  EXPECT_EQ(AddressesAndRoutes(), held) << "the second program took the first one's address";
  // What a program that has ended left goes at the next start.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, &status, 0);
  Ip({"addr", "add", "10.9.0.1/24", "dev", "vh0", "label", "vh0:tq" + std::to_string(gone),
      "valid_lft", "60", "preferred_lft", "60"});
  { CHostAdapter third; }
  EXPECT_EQ(AddressesAndRoutes(), held);
  ASSERT_TRUE(first.SetAddressValue(kOwn));
  EXPECT_EQ(AddressesAndRoutes(), before);
}

TEST_F(HostAdapterTest, AnAddressTheAdapterAlreadyHasIsNeverRemoved) {
  Ip({"addr", "add", "192.168.30.3/24", "dev", "vh0"});
  const std::string before = AddressesAndRoutes();
  {
    CHostAdapter adapter;
    EXPECT_TRUE(adapter.SetAddressText("192.168.30.3"));
    EXPECT_TRUE(adapter.temporaryAddresses().empty());
    EXPECT_TRUE(adapter.SetAddressValue(kOwn));
    EXPECT_EQ(AddressesAndRoutes(), before);
  }
  EXPECT_EQ(AddressesAndRoutes(), before);
}

TEST_F(HostAdapterTest, TextsThatAreNoHostAddressChangeNothing) {
  const std::string before = AddressesAndRoutes();
  CHostAdapter adapter;
  for (const char* text : {"192.168.10.300", "10.1.2.256", "not an address", "", "255.255.255.255",
                           "0.0.0.0", "127.0.0.5", "224.0.0.1", "240.1.2.3"}) {
    EXPECT_FALSE(adapter.SetAddressText(text)) << '"' << text << '"';
    EXPECT_FALSE(adapter.lastError().empty()) << '"' << text << '"';
  }
  EXPECT_FALSE(adapter.SetAddressValue(0));
  EXPECT_FALSE(adapter.SetAddressValue(0xFFFFFFFF));
  EXPECT_EQ(AddressesAndRoutes(), before);
}

TEST_F(HostAdapterTest, KernelRefusalIsAFalseResult) {
  CHostAdapter adapter;
  const int index = veth_->localIndex();
  veth_.reset();  // the adapter goes away under the snapshot
  EXPECT_FALSE(adapter.SetAddressText("172.16.5.20"));
  EXPECT_FALSE(adapter.lastError().empty());
  EXPECT_FALSE(adapter.FlushInterfaceArp(index));
  EXPECT_FALSE(adapter.FlushInterfaceArp(4242));
}

TEST_F(HostAdapterTest, WithoutNetlinkSocketEveryOperationFails) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer runtime opens files of its own while it checks; with no descriptor left it
  // cannot, so this case is only meaningful in the plain build.
  GTEST_SKIP() << "needs a process without sanitizer runtime";
#endif
  // In a child whose descriptor limit leaves no room for one more socket.
  const int rc = peerNs_->RunIn([] {
    int probe = dup(0);
    if (probe < 0) return 10;
    close(probe);
    const rlimit limit{static_cast<rlim_t>(probe), static_cast<rlim_t>(probe)};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 11;
    CHostAdapter adapter;
    std::uint32_t value = 7;
    std::int32_t ifindex = 0;
    if (!adapter.GetAddress(value) || value != 0) return 1;
    if (!adapter.IsInSubnet(0x08080808)) return 2;
    if (adapter.SetAddressText("192.168.123.113")) return 3;
    if (adapter.FindArpEntry(0xC0A80A01, ifindex)) return 4;
    if (adapter.FlushInterfaceArp(1)) return 5;
    if (adapter.ArpEntryMatches(0xC0A80A01, {0x22, 0x33, 0x44, 0x55})) return 6;
    if (adapter.lastError().empty()) return 7;
    return 0;
  });
  EXPECT_EQ(rc, 0);
}

TEST_F(HostAdapterTest, ArpRowsOfRealTrafficAreFoundMatchedAndFlushed) {
  CHostAdapter adapter;
  std::int32_t ifindex = 0;
  EXPECT_FALSE(adapter.FindArpEntry(kPeer, ifindex));  // empty table
  EXPECT_FALSE(adapter.FlushArpFor(kPeer));

  // A refused connection means the peer's hardware address was resolved.
  ASSERT_EQ(ConnectErrno(kPeer, 9), ECONNREFUSED);
  ASSERT_TRUE(adapter.FindArpEntry(kPeer, ifindex));
  EXPECT_EQ(ifindex, veth_->localIndex());
  EXPECT_TRUE(adapter.ArpEntryMatches(kPeer, {0x22, 0x33, 0x44, 0x55}));
  EXPECT_FALSE(adapter.ArpEntryMatches(kPeer, {0x11, 0x22, 0x33, 0x44}));
  EXPECT_FALSE(adapter.ArpEntryMatches(0xC0A80A63, {0x22, 0x33, 0x44, 0x55}));

  // A row still being resolved is a row, but has no hardware address to match.
  Poke(0xC0A80A63);  // 192.168.10.99: nobody
  EXPECT_TRUE(adapter.FindArpEntry(0xC0A80A63, ifindex));
  EXPECT_FALSE(adapter.ArpEntryMatches(0xC0A80A63, {0, 0, 0, 0}));

  // The flush removes the learned rows and keeps the configured one.
  Ip({"neigh", "add", "192.168.10.50", "lladdr", "02:aa:01:02:03:04", "nud", "permanent", "dev",
      "vh0"});
  ASSERT_TRUE(adapter.FlushInterfaceArp(veth_->localIndex())) << adapter.lastError();
  const std::string left = Neighbours("vh0");
  EXPECT_EQ(left.find("192.168.10.1 "), std::string::npos) << left;
  EXPECT_EQ(left.find("192.168.10.99 "), std::string::npos) << left;
  EXPECT_NE(left.find("192.168.10.50 "), std::string::npos) << left;
  EXPECT_FALSE(adapter.FindArpEntry(kPeer, ifindex));
  EXPECT_TRUE(adapter.ArpEntryMatches(0xC0A80A32, {0x01, 0x02, 0x03, 0x04}));
  // Flushing an interface with nothing learned left is no failure.
  EXPECT_TRUE(adapter.FlushInterfaceArp(veth_->localIndex()));

  // FlushArpFor: found and flushed, then nothing left to find.
  ASSERT_EQ(ConnectErrno(kPeer, 9), ECONNREFUSED);
  EXPECT_TRUE(adapter.FlushArpFor(kPeer));
  EXPECT_FALSE(adapter.FindArpEntry(kPeer, ifindex));
  EXPECT_FALSE(adapter.FlushArpFor(kPeer));
}

TEST_F(HostAdapterTest, FlushArpForTouchesOnlyTheInterfaceOfTheRowFound) {
  AddSecondCable();
  ASSERT_EQ(ConnectErrno(kPeer, 9), ECONNREFUSED);
  ASSERT_EQ(ConnectErrno(0xC0A81401, 9), ECONNREFUSED);  // 192.168.20.1 over vh1
  // The same address learned on both interfaces.
  for (const char* dev : {"vh0", "vh1"}) {
    Ip({"neigh", "add", "10.77.0.1", "lladdr", "02:00:00:00:00:01", "nud", "stale", "dev", dev});
  }
  CHostAdapter adapter;
  std::int32_t found = 0;
  ASSERT_TRUE(adapter.FindArpEntry(0x0A4D0001, found));
  const int vh0 = veth_->localIndex();
  const int vh1 = veth2_->localIndex();
  ASSERT_TRUE(found == vh0 || found == vh1) << found;
  const std::string flushed = found == vh0 ? "vh0" : "vh1";
  const std::string kept = found == vh0 ? "vh1" : "vh0";

  EXPECT_TRUE(adapter.FlushArpFor(0x0A4D0001));
  EXPECT_EQ(Neighbours(flushed), "");
  const std::string keptRows = Neighbours(kept);
  EXPECT_NE(keptRows.find("10.77.0.1 "), std::string::npos) << keptRows;
  EXPECT_NE(keptRows.find(kept == "vh0" ? "192.168.10.1 " : "192.168.20.1 "), std::string::npos)
      << keptRows;
  // The other interface's row is found next.
  ASSERT_TRUE(adapter.FindArpEntry(0x0A4D0001, found));
  EXPECT_EQ(found, kept == "vh0" ? vh0 : vh1);
}

TEST_F(HostAdapterTest, FlushOwnArpFlushesWhereTheOwnAddressHasARow) {
  AddSecondCable();
  CHostAdapter adapter;
  EXPECT_FALSE(adapter.FlushOwnArp());  // the own address has no neighbour row
  ASSERT_EQ(ConnectErrno(0xC0A81401, 9), ECONNREFUSED);
  Ip({"neigh", "add", "192.168.10.2", "lladdr", "02:00:00:00:00:02", "nud", "stale", "dev", "vh1"});
  EXPECT_TRUE(adapter.FlushOwnArp());
  EXPECT_EQ(Neighbours("vh1"), "");
}

}  // namespace
