#pragma once
// A show's OSC subscriptions: who asked for which resource's value, where
// its updates go, and the value they last received. The table lives in the
// document actor; these are its pure steps.
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "file_struct/show_file.hpp"
#include "osc/api_address.hpp"
#include "osc/api_index.hpp"
#include "osc/osc_server.hpp"

namespace osc {

inline constexpr std::size_t kMaxOscSubscriptions = 256;

struct OscSubscription {
  std::string subscription_id;
  std::string address;  // the "get" address of the subscribed resource
  std::optional<std::string> resource_id;  // item subscriptions: the item's id
  ApiValue last_value;
  Endpoint source;
  std::optional<Endpoint> destination;
};

using OscSubscriptionTable = std::map<std::string, OscSubscription>;

// The end notification of an item that is gone.
Json subscription_ended_value();

ApiResult<std::monostate> validate_subscription_id(const OscSubscriptionTable& table, const std::string& id);

// The network destination an argument names, as a socket address.
ApiResult<Endpoint> resolve_subscription_destination(const file_struct::ShowFile& show, const Arg& arg);

// "/orvelle/cues/subscribe" -> "/orvelle/cues/get".
ApiResult<std::string> subscription_get_address(std::string_view subscribe_address);

// Where a subscription reads its value: an item by its id, so that it
// follows renames and moves; otherwise its own address.
std::string osc_subscription_lookup_address(const OscSubscription& subscription,
                                            const std::optional<OscResourceRequest>& parsed);

// The new value when it differs from the last one delivered.
std::optional<ApiValue> changed_subscription_value(const ApiValue& last, const ApiValue& now);

// What changed in a show since its subscriptions were last told.
struct ChangedSince {
  bool everything = false;
  bool records = false;    // categories, timers, destinations, settings or users
  bool cue_order = false;  // cues added, removed or moved
  bool any_cue = false;
  std::set<std::string> cue_ids;  // of the cues changed in place
  bool session = false;
};

// Whether the subscription's value may differ now: the notification reads
// only those values again.
bool may_have_changed(const OscSubscription& subscription, const std::optional<OscResourceRequest>& parsed,
                      const ChangedSince& changes);

// Unsubscribing is allowed only from the host that subscribed.
bool same_subscriber(const OscSubscription& subscription, const Endpoint& requester);

}  // namespace osc
