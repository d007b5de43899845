/*
 * Checks against the machine's real interfaces that loopback is listed, and that a hand-made
 * record turns into JSON with a fixed key order.
 */
#include "osc/network_interfaces.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace osc {
namespace {

TEST(NetworkInterfaces, ListsLoopbackWithItsAddressOncePerInterface) {
  const auto all = get_network_interfaces();
  // Linux names its loopback interface "lo"; a system with another name for it fails at the
  // assertion below, before lo is dereferenced.
  const auto lo = std::find_if(all.begin(), all.end(), [](const auto& i) { return i.name == "lo"; });
  ASSERT_NE(lo, all.end());
  EXPECT_NE(std::find(lo->ipv4_addrs.begin(), lo->ipv4_addrs.end(), "127.0.0.1"), lo->ipv4_addrs.end());
  for (const auto& info : all)
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const auto& i) { return i.name == info.name; }), 1);
}

TEST(NetworkInterfaces, TheRecordHasItsKeysInOrder) {
  const NetworkInterfaceInfo eth{"eth0", {"192.168.1.2"}, {"fe80::1"}};
  EXPECT_EQ(to_json(eth).dump(), R"({"name":"eth0","ipv4Addrs":["192.168.1.2"],"ipv6Addrs":["fe80::1"]})");
}

}  // namespace
}  // namespace osc
