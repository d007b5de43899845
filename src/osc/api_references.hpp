#pragma once
// How OSC clients name a show's items: by id, display name, a cue category's
// short hand or 1-based position, in an address segment or an argument.
// Pure functions over a show read for the one request being handled.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_struct/show_file.hpp"
#include "osc/api_address.hpp"
#include "osc/api_index.hpp"

namespace osc {

// A selector from an argument: the reference form (id or name) or, for
// addresses ending in "/index", the index form.
ApiResult<OscItemSelector> selector_for_argument(const Arg& arg, bool index_form);

// Comparison forms: item names lose all white space and are lower-cased;
// cue names are trimmed, lower-cased and lose spaces and hyphens.
std::string normalize_resource_name(std::string_view text);
std::string normalize_cue_name(std::string_view text);

// What resolution reads of the named items.
inline std::string osc_item_id(const file_struct::CueCategory& item) { return item.id.to_string(); }
inline std::string osc_item_id(const file_struct::TimerDefinition& item) { return item.id.to_string(); }
inline std::string osc_item_id(const file_struct::NetworkDestination& item) { return item.id.to_string(); }
inline const std::string& osc_item_name(const file_struct::CueCategory& item) { return item.full_name; }
inline const std::string& osc_item_name(const file_struct::TimerDefinition& item) { return item.name; }
inline const std::string& osc_item_name(const file_struct::NetworkDestination& item) { return item.name; }
inline const std::string* osc_item_shorthand(const file_struct::CueCategory& item) { return &item.short_hand; }
inline const std::string* osc_item_shorthand(const file_struct::TimerDefinition&) { return nullptr; }
inline const std::string* osc_item_shorthand(const file_struct::NetworkDestination&) { return nullptr; }

inline constexpr std::string_view kCueCategoryLabel = "Cue category";
inline constexpr std::string_view kTimerLabel = "Timer";
inline constexpr std::string_view kNetworkDestinationLabel = "Network destination";

namespace detail {
// The 1-based position an index text names among `count` items, or the error.
ApiResult<std::size_t> resolve_index(std::string_view label, std::string_view value, std::size_t count);
ApiResult<file_struct::Uuid> resolve_uuid(std::string_view label, std::string_view value);
std::string not_found_by_id(std::string_view label, std::string_view value);
std::string not_found_by_name(std::string_view label, std::string_view value);
std::string empty_reference(std::string_view label, bool shorthands);
}  // namespace detail

// The item a selector names in `items` (in stored order); `label` starts the
// error texts; short hands are consulted after full names when asked.
template <class Item>
ApiResult<const Item*> resolve_osc_item_reference(const std::vector<Item>& items, std::string_view label,
                                                   bool shorthands, const OscItemSelector& selector) {
  using Kind = OscItemSelector::Kind;
  if (selector.kind == Kind::Id) {
    auto uuid = detail::resolve_uuid(label, selector.value);
    if (!uuid) return util::unexpected(std::move(uuid.error()));
    for (const Item& item : items) {
      if (item.id.uuid == *uuid) return &item;
    }
    return util::unexpected(detail::not_found_by_id(label, selector.value));
  }
  if (selector.kind == Kind::Index) {
    auto position = detail::resolve_index(label, selector.value, items.size());
    if (!position) return util::unexpected(std::move(position.error()));
    return &items[*position - 1];
  }
  if (selector.value.empty()) return util::unexpected(detail::empty_reference(label, shorthands));
  const std::string wanted = normalize_resource_name(selector.value);
  for (const Item& item : items) {
    if (normalize_resource_name(osc_item_name(item)) == wanted) return &item;
  }
  if (shorthands) {
    for (const Item& item : items) {
      const std::string* shorthand = osc_item_shorthand(item);
      if (shorthand && normalize_resource_name(*shorthand) == wanted) return &item;
    }
  }
  return util::unexpected(detail::not_found_by_name(label, selector.value));
}

inline ApiResult<const file_struct::CueCategory*> resolve_cue_category(const file_struct::ShowFile& show,
                                                                       const OscItemSelector& selector) {
  return resolve_osc_item_reference(show.cue_categories, kCueCategoryLabel, true, selector);
}
inline ApiResult<const file_struct::TimerDefinition*> resolve_timer(const file_struct::ShowFile& show,
                                                                    const OscItemSelector& selector) {
  return resolve_osc_item_reference(show.settings.timers, kTimerLabel, false, selector);
}
inline ApiResult<const file_struct::NetworkDestination*> resolve_network_destination(
    const file_struct::ShowFile& show, const OscItemSelector& selector) {
  return resolve_osc_item_reference(show.settings.network_destinations, kNetworkDestinationLabel, false, selector);
}

// "LX-1.1": the short hand of the cue's category and its number, or the
// number alone when the category is gone.
std::string cue_display_name(const file_struct::ShowFile& show, const file_struct::CueState& cue);

// With an index of the show's cues, ids and names are looked up in it
// instead of searched for; the outcome is the same.
ApiResult<const file_struct::CueState*> resolve_cue_reference(const file_struct::ShowFile& show,
                                                             const OscItemSelector& selector,
                                                             CueIndex* index = nullptr);

// The canonical id of the item a "set" addresses.
ApiResult<std::string> resolve_set_target_id(const file_struct::ShowFile& show, OscResource resource,
                                             const OscItemSelector& selector, CueIndex* index = nullptr);

// The cues a "selected-cues/set/<kind>" message names, in argument order.
ApiResult<std::vector<std::string>> selected_cues_set_cue_ids(const Message& message,
                                                              const file_struct::ShowFile& show,
                                                              OscItemSelector::Kind list_kind,
                                                              CueIndex* index = nullptr);

}  // namespace osc
