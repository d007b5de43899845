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

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

util::Expected<std::vector<std::string>, std::string> text_list(const nlohmann::ordered_json& value,
                                                                std::string_view key) {
  const auto it = value.find(key);
  if (it == value.end()) return util::unexpected(missing_field(key));
  if (!it->is_array()) return util::unexpected("invalid type: expected a sequence for `" + std::string(key) + "`");
  std::vector<std::string> out;
  for (const auto& item : *it) {
    if (!item.is_string())
      return util::unexpected("invalid type: expected a string in `" + std::string(key) + "`");
    out.push_back(item.get<std::string>());
  }
  return out;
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

std::vector<NetworkInterfaceInfo> hosting_interfaces(const std::vector<NetworkInterfaceInfo>& all) {
  std::vector<NetworkInterfaceInfo> out;
  std::copy_if(all.begin(), all.end(), std::back_inserter(out), [](const auto& i) { return !i.ipv4_addrs.empty(); });
  return out;
}

nlohmann::ordered_json to_json(const NetworkInterfaceInfo& info) {
  return nlohmann::ordered_json{{"name", info.name}, {"ipv4Addrs", info.ipv4_addrs}, {"ipv6Addrs", info.ipv6_addrs}};
}

util::Expected<NetworkInterfaceInfo, std::string> network_interface_from_json(const nlohmann::ordered_json& value) {
  if (!value.is_object()) return util::unexpected(std::string("invalid type: expected struct NetworkInterfaceInfo"));
  const auto name = value.find("name");
  if (name == value.end()) return util::unexpected(missing_field("name"));
  if (!name->is_string()) return util::unexpected(std::string("invalid type: expected a string for `name`"));
  auto v4 = text_list(value, "ipv4Addrs");
  if (!v4) return util::unexpected(v4.error());
  auto v6 = text_list(value, "ipv6Addrs");
  if (!v6) return util::unexpected(v6.error());
  return NetworkInterfaceInfo{name->get<std::string>(), std::move(*v4), std::move(*v6)};
}

}  // namespace osc
