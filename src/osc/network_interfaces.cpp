// Room src/osc: OSC show control (codec, each show's UDP server, routing, message logs, sending).

#include "osc/network_interfaces.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <memory>

namespace osc {
namespace {

std::string address_text(const sockaddr* address) {
  char buffer[INET6_ADDRSTRLEN] = {};
  const void* raw = address->sa_family == AF_INET
                        ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr)
                        : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
  if (inet_ntop(address->sa_family, raw, buffer, sizeof buffer) == nullptr) return {};
  return buffer;
}

NetworkInterfaceInfo& entry_named(std::vector<NetworkInterfaceInfo>& list, const char* name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& info) { return info.name == name; });
  if (it != list.end()) return *it;
  return list.emplace_back(NetworkInterfaceInfo{name, {}, {}});
}

}  // namespace

std::vector<NetworkInterfaceInfo> get_network_interfaces() {
  ifaddrs* raw = nullptr;
  if (getifaddrs(&raw) != 0) return {};
  std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(raw, &freeifaddrs);
  // The system gives one entry per interface and address family; they are
  // gathered by interface name in the order the names first appear.
  std::vector<NetworkInterfaceInfo> out;
  for (const ifaddrs* entry = raw; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_name == nullptr) continue;
    auto& info = entry_named(out, entry->ifa_name);
    if (entry->ifa_addr == nullptr) continue;
    if (entry->ifa_addr->sa_family == AF_INET) {
      if (auto text = address_text(entry->ifa_addr); !text.empty()) info.ipv4_addrs.push_back(text);
    } else if (entry->ifa_addr->sa_family == AF_INET6) {
      if (auto text = address_text(entry->ifa_addr); !text.empty()) info.ipv6_addrs.push_back(text);
    }
  }
  return out;
}

nlohmann::ordered_json to_json(const NetworkInterfaceInfo& info) {
  return nlohmann::ordered_json{{"name", info.name}, {"ipv4Addrs", info.ipv4_addrs}, {"ipv6Addrs", info.ipv6_addrs}};
}

}  // namespace osc
