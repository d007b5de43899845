#pragma once
// The computer's network interfaces, for choosing where a show's OSC server
// listens: every interface the system reports, in its order, with its IPv4
// and IPv6 addresses.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/expected.hpp"

namespace osc {

struct NetworkInterfaceInfo {
  std::string name;
  std::vector<std::string> ipv4_addrs;  // dotted decimal, in the system's order
  std::vector<std::string> ipv6_addrs;
  bool operator==(const NetworkInterfaceInfo&) const = default;
};

// Empty when the system cannot list them.
std::vector<NetworkInterfaceInfo> get_network_interfaces();

// Those with at least one IPv4 address: where a server can listen.
std::vector<NetworkInterfaceInfo> hosting_interfaces(const std::vector<NetworkInterfaceInfo>& all);

// {"name", "ipv4Addrs", "ipv6Addrs"}.
nlohmann::ordered_json to_json(const NetworkInterfaceInfo& info);
// Reads the record back; all three keys are required. The JSON reader's
// reason when it does not fit.
util::Expected<NetworkInterfaceInfo, std::string> network_interface_from_json(const nlohmann::ordered_json& value);

}  // namespace osc
