// The topology helpers that the end-to-end tests build on: programs, named namespaces, code
// run inside them, and cleanup.
#include "tests/support/net_topology.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "platform/unique_fd.h"
#include "tests/support/netns.h"

namespace {

using platform::UniqueFd;

// The exit status 3 comes back unchanged, and both output streams land in the same string in the
// order the shell wrote them. The last two cases separate a program that cannot be found, 127 as a
// shell reports it, from an empty argument list, which gives -1.
TEST(NetTopology, RunProgramGivesStatusAndOutput) {
  std::string out;
  EXPECT_EQ(testnet::RunProgram({"sh", "-c", "echo hello; echo oops >&2; exit 3"}, &out), 3);
  EXPECT_EQ(out, "hello\noops\n");
  EXPECT_EQ(testnet::RunProgram({"/nonexistent/program"}), 127);
  EXPECT_EQ(testnet::RunProgram({}), -1);
}

TEST(NetTopology, NamespaceCableAndCodeInsideIt) {
  NETNS_OR_SKIP();
  // Lives outside the block because the last check needs the name after the namespace object has
  // been destroyed.
  std::string name;
  {
    testnet::NamedNetns ns("topology");
    ASSERT_TRUE(ns.ok()) << ns.error();
    name = ns.name();
    EXPECT_TRUE(std::filesystem::exists("/run/netns/" + name));
    {
      testnet::VethPair cable("tv0", ns, "tp0");
      ASSERT_TRUE(cable.ok()) << cable.error();
      ASSERT_TRUE(cable.AddLocalAddress("10.44.0.1/24")) << cable.error();
      ASSERT_TRUE(cable.AddPeerAddress("10.44.0.2/24")) << cable.error();
      ASSERT_TRUE(cable.Up()) << cable.error();
      EXPECT_GT(cable.localIndex(), 0);
      // The refused address comes while the cable is up. The connection below still has to work,
      // so a failed call must leave the cable usable.
      EXPECT_FALSE(cable.AddPeerAddress("not-an-address"));
      EXPECT_FALSE(cable.error().empty());

      // A listener inside the namespace, reachable over the cable once it said it is ready.
      testnet::ChildProcess server = ns.StartIn([](const std::function<void()>& ready) {
        UniqueFd s(socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(9100);
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
        if (bind(s.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return 1;
        if (listen(s.get(), 1) != 0) return 2;
        // Signalled only after listen: from then on the kernel queues a connection even if accept
        // has not run yet. Signalled earlier, the client's connect could be refused.
        ready();
        UniqueFd c(accept(s.get(), nullptr, nullptr));
        // The body's return value is what Wait gives below, so 1, 2 or 3 tells whether bind,
        // listen or accept failed.
        return c.valid() ? 0 : 3;
      });
      ASSERT_TRUE(server.running());
      UniqueFd client(socket(AF_INET, SOCK_STREAM, 0));
      sockaddr_in sa{};
      sa.sin_family = AF_INET;
      sa.sin_port = htons(9100);
      sa.sin_addr.s_addr = htonl(0x0A2C0002);
      EXPECT_EQ(connect(client.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
      EXPECT_EQ(server.Wait(), 0);
      EXPECT_FALSE(server.running());

      // RunIn sees the namespace's own links, not the caller's.
      EXPECT_EQ(
          ns.RunIn([] { return if_nametoindex("tp0") > 0 && if_nametoindex("tv0") == 0 ? 0 : 1; }),
          0);
    }
    EXPECT_EQ(if_nametoindex("tv0"), 0u);  // the cable is gone with its destructor
  }
  EXPECT_FALSE(std::filesystem::exists("/run/netns/" + name));
}

TEST(NetTopology, ChildProcessIsKilledByItsDestructor) {
  NETNS_OR_SKIP();
  testnet::NamedNetns ns("topology-kill");
  ASSERT_TRUE(ns.ok()) << ns.error();
  pid_t pid = -1;
  {
    testnet::ChildProcess child = ns.StartIn([](const std::function<void()>& ready) {
      ready();
      // Keeps the child from ending by itself, so its end can be put down to the destructor.
      pause();
      return 0;
    });
    pid = child.pid();
    // Must hold before kill is called: a pid of 0 or -1 would address a whole group of processes
    // instead of the child.
    ASSERT_GT(pid, 0);
    // Signal 0 delivers nothing and only asks whether the process exists. It succeeds for a zombie
    // too, so the same call failing after the block shows that the child was also waited for.
    EXPECT_EQ(kill(pid, 0), 0);
  }
  EXPECT_NE(kill(pid, 0), 0);  // reaped, not a zombie
}

}  // namespace
