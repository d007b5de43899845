/*
 * Browses the local network for collaboration hosts for a limited time and reports each address it
 * hears. discover_collaboration_servers() starts the browse and a first query, then moves to a
 * strand where reading responses races a timer. The callback is called on that strand, once per
 * address record, with repeats left in.
 */
#include "crdt_backend/server_discovery.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/ip/address_v4.hpp>

#include "logging/log.hpp"
#include "runtime/timer.hpp"

namespace crdt_backend {
namespace {

using namespace boost::asio::experimental::awaitable_operators;

const logging::Target& discovery_log() {
  static const logging::Target target("orvelle::crdt_backend::find_mdns_servers");
  return target;
}

}  // namespace

Task<void> find_mdns_servers(mdns::MdnsBrowse& browse, ReportServer report) {
  for (;;) {
    auto response = co_await browse.next();
    // An empty response marks the end of the browse.
    if (!response) co_return;
    // Without a port there is nothing to connect to, so the response's addresses are of no use.
    if (!response->port) continue;
    for (const auto& record : response->records) {
      const auto address = record.a();
      if (!address) {
        discovery_log().debug("Found some other MDNS service: {}", record.name.text());
        continue;
      }
      const std::string ip = boost::asio::ip::address_v4(*address).to_string();
      discovery_log().debug("{}", ip);
      discovery_log().debug("{}", record.name.text());
      report(ColabServerDetails{record.name.text(), ip, *response->port});
    }
  }
}

namespace {

// On a strand: the racing halves of `||` must not run on two threads at once.
Task<void> discover_on_strand(std::unique_ptr<mdns::MdnsBrowse> browse, ReportServer report, DiscoveryTimes times) {
  // Index 1 means the timer won; a browse that ends by itself is not logged. This frame owns
  // browse, so the reference given to the reader stays valid until both halves are done.
  auto ended = co_await (find_mdns_servers(*browse, std::move(report)) || runtime::sleep_for(times.length));
  if (ended.index() == 1) {
    discovery_log().info("Discovery terminated after {} seconds",
                         std::chrono::duration_cast<std::chrono::seconds>(times.length).count());
  }
}

}  // namespace

Task<void> discover_collaboration_servers(runtime::Executor executor, ReportServer report, DiscoveryTimes times) {
  auto browse = mdns::browse(executor, kCollaborationServiceName, times.query_interval);
  if (!browse) co_return;
  (void)mdns::send_mdns_query(kCollaborationServiceName);
  // Waits for the strand's coroutine to finish, so the caller resumes when discovery is over.
  co_await boost::asio::co_spawn(boost::asio::make_strand(executor),
                                 discover_on_strand(std::move(*browse), std::move(report), times),
                                 boost::asio::use_awaitable);
}

}  // namespace crdt_backend
