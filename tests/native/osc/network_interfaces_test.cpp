#include "osc/network_interfaces.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace osc {
namespace {

TEST(NetworkInterfaces, ListsLoopbackWithItsAddressOncePerInterface) {
  const auto all = get_network_interfaces();
  const auto lo = std::find_if(all.begin(), all.end(), [](const auto& i) { return i.name == "lo"; });
  ASSERT_NE(lo, all.end());
  EXPECT_NE(std::find(lo->ipv4_addrs.begin(), lo->ipv4_addrs.end(), "127.0.0.1"), lo->ipv4_addrs.end());
  for (const auto& info : all)
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const auto& i) { return i.name == info.name; }), 1);
}

TEST(NetworkInterfaces, HostingNeedsAnIpv4Address) {
  const std::vector<NetworkInterfaceInfo> all = {
      {"v6only", {}, {"fe80::1"}}, {"eth0", {"192.168.1.2", "10.0.0.2"}, {}}, {"down", {}, {}}, {"lo", {"127.0.0.1"}, {"::1"}}};
  const auto hosting = hosting_interfaces(all);
  ASSERT_EQ(hosting.size(), 2u);
  EXPECT_EQ(hosting[0].name, "eth0");
  EXPECT_EQ(hosting[1].name, "lo");
}

TEST(NetworkInterfaces, TheRecordReadsBackWithAllThreeKeys) {
  const NetworkInterfaceInfo eth{"eth0", {"192.168.1.2"}, {"fe80::1"}};
  const auto json = to_json(eth);
  EXPECT_EQ(json.dump(), R"({"name":"eth0","ipv4Addrs":["192.168.1.2"],"ipv6Addrs":["fe80::1"]})");
  auto back = network_interface_from_json(json);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, eth);

  auto missing = network_interface_from_json(nlohmann::ordered_json{{"name", "eth0"}, {"ipv4Addrs", nlohmann::ordered_json::array()}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "missing field `ipv6Addrs`");
  EXPECT_FALSE(network_interface_from_json(nlohmann::ordered_json{{"name", 1}, {"ipv4Addrs", {}}, {"ipv6Addrs", {}}}));
  EXPECT_FALSE(network_interface_from_json(nlohmann::ordered_json::array()));
}

}  // namespace
}  // namespace osc
