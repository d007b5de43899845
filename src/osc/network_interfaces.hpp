#pragma once
// The computer's network interfaces, for choosing where a show's OSC server
// listens: every interface the system reports, in its order, with its IPv4
// and IPv6 addresses (the settings panel offers those with an IPv4 address).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>


namespace osc {

struct NetworkInterfaceInfo {
  std::string name;
  std::vector<std::string> ipv4_addrs;  // dotted decimal, in the system's order
  std::vector<std::string> ipv6_addrs;
  bool operator==(const NetworkInterfaceInfo&) const = default;
};

// Empty when the system cannot list them.
std::vector<NetworkInterfaceInfo> get_network_interfaces();

// {"name", "ipv4Addrs", "ipv6Addrs"}.
nlohmann::ordered_json to_json(const NetworkInterfaceInfo& info);

}  // namespace osc
