// Private network namespaces for tests: ports 9100 and 4000 are free there, and nothing the test
// sends can leave the machine.
#pragma once

#include <string>

namespace testnet {

// Moves the calling process (all of it: call before starting threads) into a new network
// namespace with the loopback interface up. Returns false with a reason when the kernel refuses
// (no CAP_SYS_ADMIN).
bool EnterPrivateNetns(std::string* why);

// In CI (CI=true) a test that cannot make its namespace fails; elsewhere it is skipped.
// Use: NETNS_OR_SKIP(); at the start of a test (or in SetUpTestSuite via a static flag).
bool RequireNetns();

}  // namespace testnet

#define NETNS_OR_SKIP()                                                                     \
  do {                                                                                      \
    std::string why_;                                                                       \
    if (!::testnet::EnterPrivateNetns(&why_)) {                                             \
      if (::testnet::RequireNetns()) FAIL() << "cannot make a network namespace: " << why_; \
      GTEST_SKIP() << "cannot make a network namespace: " << why_;                          \
    }                                                                                       \
  } while (0)
