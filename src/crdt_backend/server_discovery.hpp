#pragma once
// Finding collaboration hosts on the local network: a minute of browsing for
// the collaboration service, reporting every IPv4 address record of every
// response that names a port. Hosts are reported again each time they
// answer; the pages keep the list.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "crdt_backend/mdns/browser.hpp"

namespace crdt_backend {

using runtime::Task;

// The service hosts announce, and the name a browse asks for.
inline constexpr const char* kCollaborationServiceType = "_orvelle_collaboration._tcp";
inline constexpr const char* kCollaborationServiceName = "_orvelle_collaboration._tcp.local";
inline constexpr const char* kCollaborationInstanceName = "Orvelle Collaboration Server";

struct ColabServerDetails {
  std::string name;  // the address record's name: the host computer's
  std::string ip;
  std::uint16_t port = 0;
};

using ReportServer = std::function<void(const ColabServerDetails&)>;

// Reports the servers of each response until the browse ends.
Task<void> find_mdns_servers(mdns::MdnsBrowse& browse, ReportServer report);

struct DiscoveryTimes {
  std::chrono::steady_clock::duration length = std::chrono::seconds(60);
  std::chrono::steady_clock::duration query_interval = std::chrono::seconds(15);
};

// Browses for `times.length`, sending one plain query as well; returns at
// once when browsing cannot start.
Task<void> discover_collaboration_servers(runtime::Executor executor, ReportServer report, DiscoveryTimes times = {});

}  // namespace crdt_backend
