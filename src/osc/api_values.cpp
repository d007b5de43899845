/*
 * Turns a parsed read request into JSON taken from the show and the session. resource_value
 * chooses by resource: items are resolved through their selector and written as records, lists are
 * built from the show, and the selection is filtered out of the cues. resource_api_value stands in
 * front of it and takes cues and the cue list from the index when the caller supplies one, leaving
 * the rest to resource_value. osc_subscription_resource_id goes the other way and reads the id
 * back out of such a value.
 */
#include "osc/api_values.hpp"

#include <algorithm>
#include <set>

#include "file_struct/json_io/json_io.hpp"
#include "osc/api_references.hpp"

namespace osc {
namespace {

using file_struct::ShowFile;
namespace json_io = file_struct::json_io;

// Rests on the osc_item_id and osc_item_name overloads, so an item type needs both before it can
// be listed.
template <class Item>
Json compact_list(const std::vector<Item>& items) {
  Json list = Json::array();
  for (const Item& item : items) list.push_back(Json{{"id", osc_item_id(item)}, {"name", osc_item_name(item)}});
  return list;
}

Json cue_list(const ShowFile& show) {
  Json list = Json::array();
  for (const auto& cue : show.cues) list.push_back(cue_entry_json(show, cue));
  return list;
}

// A timer without a runtime in the session reads as stopped at zero, so the answer has the same
// three keys either way.
Json timer_runtime(const crdt_state::SessionDocRoot& session, const std::string& timer_id) {
  auto found = session.root.timers.find(timer_id);
  if (found == session.root.timers.end()) return Json{{"running", false}, {"startTime", 0}, {"stashedTime", 0}};
  return Json{{"running", found->second.running},
              {"startTime", found->second.start_time},
              {"stashedTime", found->second.stashed_time}};
}

// Each cue of the show, in cue order, that the acting user's selection names.
Json selected_cues(const ApiReadState& state) {
  const auto& by_user = state.edit_mode ? state.session.selected_cues_edit_by_username
                                        : state.session.selected_cues_performance_by_username;
  // Parsing into a set drops duplicates and entries that are no UUIDs. A user without an entry
  // leaves it empty, and the answer is an empty array.
  std::set<file_struct::Uuid> selected;
  if (auto entry = by_user.find(state.user); entry != by_user.end()) {
    for (const auto& id : entry->second) {
      if (auto uuid = file_struct::Uuid::parse(id.value)) selected.insert(*uuid);
    }
  }
  Json list = Json::array();
  if (state.index) {
    std::vector<std::size_t> positions;
    for (const auto& uuid : selected) {
      const auto found = state.index->with_id(state.show, uuid);
      positions.insert(positions.end(), found.begin(), found.end());
    }
    // The set is ordered by id, not by place in the show, so the positions need sorting: cues
    // found at 5, 0 and 2 are listed as 0, 2, 5, just as the loop without an index would list
    // them.
    std::sort(positions.begin(), positions.end());
    for (const std::size_t at : positions) list.push_back(cue_entry_json(state.show, state.show.cues[at]));
    return list;
  }
  for (const auto& cue : state.show.cues) {
    if (selected.contains(cue.id.uuid)) list.push_back(cue_entry_json(state.show, cue));
  }
  return list;
}

template <class T>
Json record_json(const T* record) {
  return json_io::write_value(*record);
}

}  // namespace

ApiResult<Json> resource_value(const OscResourceRequest& request, std::string_view address,
                               const ApiReadState& state) {
  const ShowFile& show = state.show;
  // The item cases below dereference the selector without asking and rely on this refusal.
  if (is_item_resource(request.resource) && !request.selector) {
    return util::unexpected("Resource requests require an item reference: " + valid_text(address));
  }
  auto as_json = [](const auto& found) -> ApiResult<Json> {
    if (!found) return util::unexpected(found.error());
    return record_json(*found);
  };
  switch (request.resource) {
    case OscResource::Cue:
      return as_json(resolve_cue_reference(show, *request.selector, state.index));
    case OscResource::CueCategory:
      return as_json(resolve_cue_category(show, *request.selector));
    case OscResource::NetworkDestination:
      return as_json(resolve_network_destination(show, *request.selector));
    case OscResource::Timer: {
      auto timer = resolve_timer(show, *request.selector);
      if (!timer) return util::unexpected(std::move(timer.error()));
      // The runtime is looked up by the resolved timer's own id, so it belongs to the definition
      // however the client named the timer.
      return Json{{"definition", record_json(*timer)}, {"runtime", timer_runtime(state.session, osc_item_id(**timer))}};
    }
    case OscResource::Cues:
      return cue_list(show);
    case OscResource::CueCategories:
      return compact_list(show.cue_categories);
    case OscResource::Timers:
      return compact_list(show.settings.timers);
    case OscResource::NetworkDestinations:
      return compact_list(show.settings.network_destinations);
    case OscResource::SelectedCues:
      if (request.selector) {
        return util::unexpected("Item references are not supported for this resource: " + valid_text(address));
      }
      return selected_cues(state);
    case OscResource::Warnings:
      return Json{{"disabledWarningTypes", json_io::write_value(show.settings.disabled_warning_types)}};
  }
  return util::unexpected(std::string("Unknown OSC subscription resource"));
}

ApiResult<ApiValue> resource_api_value(const OscResourceRequest& request, std::string_view address,
                                       const ApiReadState& state) {
  if (request.resource == OscResource::Cues && state.index) return state.index->cue_list(state.show);
  // A cue request without a selector falls through to resource_value, which refuses it.
  if (request.resource == OscResource::Cue && request.selector && state.index) {
    auto cue = resolve_cue_reference(state.show, *request.selector, state.index);
    if (!cue) return util::unexpected(std::move(cue.error()));
    // The resolved cue points into show.cues, so its distance from the start of the vector is its
    // position: the third cue gives 2.
    return state.index->cue_value(state.show, static_cast<std::size_t>(*cue - state.show.cues.data()));
  }
  auto value = resource_value(request, address, state);
  if (!value) return util::unexpected(std::move(value.error()));
  return ApiValue::of(std::move(*value));
}

// The id is returned as the value carries it, without parsing. List resources, and items whose id
// is missing or no string, give nothing.
std::optional<std::string> osc_subscription_resource_id(OscResource resource, const Json& value) {
  const Json* holder = &value;
  if (resource == OscResource::Timer) {
    if (!value.is_object() || !value.contains("definition")) return std::nullopt;
    holder = &value["definition"];
  } else if (!is_item_resource(resource)) {
    return std::nullopt;
  }
  if (!holder->is_object()) return std::nullopt;
  auto id = holder->find("id");
  if (id == holder->end() || !id->is_string()) return std::nullopt;
  return id->get<std::string>();
}

std::string osc_username(const std::optional<std::string>& collaboration_username,
                         const std::optional<std::string>& persistent_username) {
  // A name that is present wins even when it is empty; the fallback needs both to be absent.
  if (collaboration_username) return *collaboration_username;
  if (persistent_username) return *persistent_username;
  return "__default__";
}

}  // namespace osc
