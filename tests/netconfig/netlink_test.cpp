// The rtnetlink wrapper against the kernel, checked against what iproute2 reports: link types,
// the kernel's order of addresses and neighbours, and failures in words.
#include "platform/netlink.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/neighbour.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/unique_fd.h"
#include "tests/support/net_topology.h"
#include "tests/support/netns.h"

namespace {

std::string Dotted(const platform::Ipv4Bytes& b) {
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
         std::to_string(b[3]);
}

// The first word after "inet" (addresses) or the first word (neighbours) of each line.
std::vector<std::string> Column(const std::string& text, bool afterInet) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    if (afterInet) {
      while (words >> word && word != "inet") {
      }
    }
    if (words >> word) out.push_back(word);
  }
  return out;
}

class NetlinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NETNS_OR_SKIP();
    // Made before the cable because the link test expects tun0 ahead of vh0 in the list.
    ASSERT_TRUE(testnet::Ip({"tuntap", "add", "tun0", "mode", "tun"}));
    // Set only once the device exists. TearDown also runs after a skip or a failed SetUp and must
    // not try to delete a device that was never made.
    tunMade_ = true;
    peerNs_ = std::make_unique<testnet::NamedNetns>("netlink");
    ASSERT_TRUE(peerNs_->ok()) << peerNs_->error();
    veth_ = std::make_unique<testnet::VethPair>("vh0", *peerNs_, "vp0");
    ASSERT_TRUE(veth_->ok()) << veth_->error();
    ASSERT_TRUE(veth_->AddLocalAddress("192.168.10.2/24"));
    ASSERT_TRUE(veth_->AddPeerAddress("192.168.10.1/24"));
    ASSERT_TRUE(veth_->Up());
    // Made after entering the private namespace: the socket belongs to the namespace it was made
    // in.
    nlHolder_ = std::make_unique<platform::Netlink>();
  }
  void TearDown() override {
    // Reverse order of SetUp: the cable was built on the namespace object, so it goes first. tun0
    // has no owning object and is deleted by command.
    veth_.reset();
    peerNs_.reset();
    if (tunMade_) testnet::Ip({"tuntap", "del", "tun0", "mode", "tun"});
  }

  bool tunMade_ = false;
  std::unique_ptr<testnet::NamedNetns> peerNs_;
  std::unique_ptr<testnet::VethPair> veth_;
  std::unique_ptr<platform::Netlink> nlHolder_;
  // Valid only after SetUp has run to its end, since the holder is filled by its last step. Test
  // bodies do not run otherwise.
  platform::Netlink& nl() { return *nlHolder_; }
};

TEST_F(NetlinkTest, LinksWithTheirTypes) {
  ASSERT_TRUE(nl().ok()) << nl().openError();
  std::vector<platform::NetLinkInfo> links;
  std::string error;
  ASSERT_TRUE(nl().ListLinks(&links, &error)) << error;
  // Loopback, tun0 and vh0. The other end of the cable, vp0, lives in the peer namespace and must
  // not be listed.
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].name, "lo");
  EXPECT_TRUE(links[0].loopback);
  EXPECT_EQ(links[0].arpType, unsigned{ARPHRD_LOOPBACK});
  EXPECT_EQ(links[1].name, "tun0");
  // A tun device carries bare IP packets without a link-layer header, hence no hardware type.
  EXPECT_EQ(links[1].arpType, unsigned{ARPHRD_NONE});
  EXPECT_EQ(links[2].name, "vh0");
  EXPECT_EQ(links[2].index, veth_->localIndex());
  EXPECT_EQ(links[2].arpType, unsigned{ARPHRD_ETHER});
  EXPECT_FALSE(links[2].loopback);
  EXPECT_FALSE(links[2].wireless);
}

TEST_F(NetlinkTest, AddressesInTheKernelsOrder) {
  const int index = veth_->localIndex();
  std::string error;
  // A secondary of the first subnet, a primary of another, a secondary of the first again.
  for (const platform::Ipv4Bytes& a :
       {platform::Ipv4Bytes{192, 168, 10, 9}, platform::Ipv4Bytes{10, 5, 0, 1},
        platform::Ipv4Bytes{192, 168, 10, 7}}) {
    ASSERT_EQ(nl().AddIpv4Address(index, a, a[0] == 10 ? 16 : 24, &error),
              platform::Netlink::AddResult::Added)
        << error;
  }
  EXPECT_EQ(nl().AddIpv4Address(index, {10, 5, 0, 1}, 16, &error),
            platform::Netlink::AddResult::AlreadyPresent);

  std::vector<platform::NetAddressInfo> addresses;
  ASSERT_TRUE(nl().ListIpv4Addresses(index, &addresses, &error)) << error;
  std::vector<std::string> ours;
  for (const auto& a : addresses) {
    ours.push_back(Dotted(a.address) + "/" + std::to_string(a.prefixLength));
  }
  std::string ipOut;
  // The -o option puts each address on one line, which Column relies on.
  ASSERT_TRUE(testnet::Ip({"-4", "-o", "addr", "show", "dev", "vh0"}, &ipOut));
  EXPECT_EQ(ours, Column(ipOut, true));
  EXPECT_EQ(ours.front(), "192.168.10.2/24");

  ASSERT_TRUE(nl().DeleteIpv4Address(index, {192, 168, 10, 9}, 24, &error)) << error;
  ASSERT_TRUE(nl().ListIpv4Addresses(index, &addresses, &error));
  // Four addresses less one. The vector still held the first listing, so this also shows that a
  // listing replaces the old content instead of adding to it.
  EXPECT_EQ(addresses.size(), 3u);
  EXPECT_FALSE(nl().DeleteIpv4Address(index, {192, 168, 10, 9}, 24, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(NetlinkTest, NeighboursInTheKernelsOrder) {
  for (int i = 1; i <= 20; ++i) {
    const std::string address = "192.168.10." + std::to_string(100 + i);
    ASSERT_TRUE(testnet::Ip({"neigh", "add", address, "lladdr", "02:00:00:00:00:01", "nud",
                             i % 2 ? "stale" : "permanent", "dev", "vh0"}));
  }
  std::vector<platform::NetNeighbourInfo> rows;
  std::string error;
  ASSERT_TRUE(nl().ListIpv4Neighbours(&rows, &error)) << error;
  std::vector<std::string> ours;
  for (const auto& r : rows) {
    ours.push_back(Dotted(r.address));
    EXPECT_EQ(r.ifindex, veth_->localIndex());
    EXPECT_EQ(r.lladdr, (std::vector<std::uint8_t>{2, 0, 0, 0, 0, 1}));
  }
  std::string ipOut;
  ASSERT_TRUE(testnet::Ip({"-4", "neigh", "show"}, &ipOut));
  // Compared with ip's own output because the kernel does not promise to list neighbours by
  // address or in order of adding.
  EXPECT_EQ(ours, Column(ipOut, false));
  EXPECT_EQ(ours.size(), 20u);

  ASSERT_TRUE(nl().FlushIpv4Neighbours(veth_->localIndex(), &error)) << error;
  ASSERT_TRUE(nl().ListIpv4Neighbours(&rows, &error));
  // The flush drops the ten stale entries and keeps the ten permanent ones. The state is a set of
  // bits, so the next check masks it instead of comparing for equality.
  EXPECT_EQ(rows.size(), 10u);
  for (const auto& r : rows) EXPECT_NE(r.state & NUD_PERMANENT, 0u);
}

TEST_F(NetlinkTest, FailuresComeWithWords) {
  std::string error;
  // 4242 stands for an index that no link here has.
  EXPECT_EQ(nl().AddIpv4Address(4242, {10, 0, 0, 1}, 24, &error),
            platform::Netlink::AddResult::Failed);
  EXPECT_NE(error.find("adding the address"), std::string::npos) << error;
  // Cleared between the cases so that the words of an earlier failure cannot satisfy the next
  // check.
  error.clear();
  // The link is a real one this time, so the prefix length, above the IPv4 limit of 32, is the
  // only thing to refuse.
  EXPECT_EQ(nl().AddIpv4Address(veth_->localIndex(), {10, 0, 0, 1}, 33, &error),
            platform::Netlink::AddResult::Failed);
  EXPECT_NE(error.find("prefix length 33"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(nl().FlushIpv4Neighbours(4242, &error));
  EXPECT_NE(error.find("4242"), std::string::npos) << error;
  std::vector<platform::NetAddressInfo> none;
  // Unlike adding or flushing, listing for an unknown link is no failure: it succeeds with an
  // empty list, so callers cannot use it to find out whether a link exists.
  EXPECT_TRUE(nl().ListIpv4Addresses(4242, &none, &error));
  EXPECT_TRUE(none.empty());
}

}  // namespace
