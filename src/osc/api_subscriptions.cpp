/*
 * Steps for opening and following OSC subscriptions, working on the values passed in and keeping
 * no state. When a client subscribes, its id is checked against the table, its destination
 * argument becomes a socket address and its "/subscribe" address the matching "/get" address.
 * Later, may_have_changed rules out values that need no new reading,
 * osc_subscription_lookup_address gives the address to read, and changed_subscription_value yields
 * a value when it differs from the last.
 */
#include "osc/api_subscriptions.hpp"

#include <boost/asio/ip/address.hpp>

#include "crdt_state/write_json_changes.hpp"
#include "osc/api_references.hpp"

namespace osc {

Json subscription_ended_value() { return Json{{"deleted", true}, {"subscriptionEnded", true}}; }

// The first failing check supplies the text, so a duplicate id is reported as a duplicate even
// when the table is full.
ApiResult<std::monostate> validate_subscription_id(const OscSubscriptionTable& table, const std::string& id) {
  if (id.empty()) return util::unexpected(std::string("A non-empty subscription ID is required"));
  if (table.contains(id)) return util::unexpected(std::string("Subscription ID is already in use by this show"));
  if (table.size() >= kMaxOscSubscriptions) {
    return util::unexpected(std::string("The maximum number of OSC subscriptions has been reached"));
  }
  return std::monostate{};
}

ApiResult<Endpoint> resolve_subscription_destination(const file_struct::ShowFile& show, const Arg& arg) {
  auto selector = selector_for_argument(arg, false);
  if (!selector) return util::unexpected(std::move(selector.error()));
  auto destination = resolve_network_destination(show, *selector);
  if (!destination) return util::unexpected(std::move(destination.error()));
  if (!(*destination)->ip_address) return util::unexpected(std::string("Network destination has no IP address"));
  boost::system::error_code error;
  // With an error code passed in, unparsable text is reported through `error` instead of being
  // thrown, and so becomes an ordinary refusal.
  const auto address = boost::asio::ip::make_address(*(*destination)->ip_address, error);
  if (error) return util::unexpected("Network destination has an invalid IP address: " + error.message());
  if (!(*destination)->port) return util::unexpected(std::string("Network destination has no port"));
  return Endpoint(address, *(*destination)->port);
}

ApiResult<std::string> subscription_get_address(std::string_view subscribe_address) {
  constexpr std::string_view kSuffix = "/subscribe";
  if (!subscribe_address.ends_with(kSuffix)) return util::unexpected(std::string("Unknown OSC subscription resource"));
  subscribe_address.remove_suffix(kSuffix.size());
  return std::string(subscribe_address) + "/get";
}

std::string osc_subscription_lookup_address(const OscSubscription& subscription,
                                            const std::optional<OscResourceRequest>& parsed) {
  if (parsed && parsed->selector && subscription.resource_id && is_item_resource(parsed->resource)) {
    return std::string(kOrvellePrefix) + std::string(segment(parsed->resource)) + "/id/" + *subscription.resource_id +
           "/get";
  }
  return subscription.address;
}

std::optional<ApiValue> changed_subscription_value(const ApiValue& last, const ApiValue& now) {
  // Comparing the pointers first spares the deep comparison when both hold the very same value.
  if (last.json == now.json || crdt_state::same_json_value(*last.json, *now.json)) return std::nullopt;
  return now;
}

bool may_have_changed(const OscSubscription& subscription, const std::optional<OscResourceRequest>& parsed,
                      const ChangedSince& changes) {
  if (changes.everything || !parsed) return true;
  switch (parsed->resource) {
    case OscResource::Cue:
      // Followed by its id: only a change of that cue, or of the list, can reach it.
      if (!subscription.resource_id || !parsed->selector) return changes.any_cue;
      return changes.cue_order || changes.cue_ids.contains(*subscription.resource_id);
    case OscResource::Timer:
      // A timer's value joins its definition from the show with its runtime from the session, so a
      // change of either counts.
      return changes.records || changes.session;
    case OscResource::Cues:
      // Cue entries are built from the cue and the show together, so changed records count too.
      return changes.any_cue || changes.records;
    case OscResource::CueCategory:
    case OscResource::NetworkDestination:
    case OscResource::CueCategories:
    case OscResource::Timers:
    case OscResource::NetworkDestinations:
    case OscResource::Warnings:
      return changes.records;
    case OscResource::SelectedCues:
      return true;
  }
  return true;
}

bool same_subscriber(const OscSubscription& subscription, const Endpoint& requester) {
  // The port is left out, so a client sending from a new port is still the same subscriber.
  return subscription.source.address() == requester.address();
}

}  // namespace osc
