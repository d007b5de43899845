// The thirteen show transforms around the cues: timer definitions, cue
// categories, network destinations, the show's settings and warnings, and
// one user's category visibility and display settings. Deleting a record
// also clears what refers to it elsewhere in the show.
#include <algorithm>

#include "file_struct/cue_category.hpp"
#include "file_struct/show_settings.hpp"
#include "file_struct/view_settings.hpp"
#include "file_struct/widgets.hpp"
#include "transforms/helpers.hpp"
#include "transforms/show_state/records.hpp"
#include "transforms/show_state/show_state.hpp"

namespace transforms::show_state {
namespace {

namespace json_io = file_struct::json_io;
using helpers::obj_find;

// Spelled in canonical form, because delete_timer compares it with the text that `id` returns.
constexpr std::string_view kBuiltInTimerId = "00000000-0000-4000-8000-000000000001";
constexpr std::string_view kTimerKeys[] = {"name", "color", "direction", "startingAt", "allowNegative"};
constexpr std::string_view kCategoryKeys[] = {"fullName", "shortHand", "color", "settings", "defaultCueExtensions"};
constexpr std::string_view kDestinationKeys[] = {"name", "ipAddress", "port"};

Read<Json*> settings_object(Json& state) {
  Json* settings = obj_find(state, "settings");
  if (!settings || !settings->is_object()) return fail("settings must be an object");
  return settings;
}

// An array under "settings": "settings must be an object", "{key} must be an array".
Read<Json*> settings_list(Json& state, std::string_view key) {
  auto settings = settings_object(state);
  // Both functions return the same type, so the error is passed on unchanged.
  if (!settings) return settings;
  Json* list = obj_find(**settings, key);
  if (!list || !list->is_array()) return fail(std::string(key) + " must be an array");
  return list;
}

// The records a set or add transform works on, as a reader of the state.
using ListOf = Read<Json*> (*)(Json& state);
// These three share one signature so that set_record and add_record can take the list as a
// template argument. Timers and network destinations lie under "settings", cue categories at the
// top level of the state.
Read<Json*> timers_of(Json& state) { return settings_list(state, "timers"); }
Read<Json*> destinations_of(Json& state) { return settings_list(state, "networkDestinations"); }
Read<Json*> categories_of(Json& state) { return array_mut(state, "cueCategories"); }

Json without_runtime(const Json& payload) {
  Json copy = payload;
  // Erasing a key that is not there does nothing, so a payload without "runtime" comes back equal.
  copy.erase("runtime");
  return copy;
}

// "setX": merge the payload into the record with its id.
template <class R, ListOf list_of, std::string_view const& kind>
Status set_record(Json& state, const Json* payload) {
  // The id and the list are both settled before the merge, which is the one step that writes. A
  // "setTimer" payload with "name" and "runtime" therefore changes the name and leaves the rest of
  // the stored timer alone.
  auto record_id = id(*payload);
  if (!record_id) return fail(std::move(record_id.error()));
  auto records = list_of(state);
  if (!records) return fail(std::move(records.error()));
  // A timer's run state belongs to the session, never to its definition.
  return merge_existing_by_id<R>(**records, kind == kTimer ? without_runtime(*payload) : *payload, *record_id, kind);
}

// "addX": append the payload under its id or a new one.
template <class R, ListOf list_of, std::string_view const& kind, std::span<const std::string_view> const& keys>
Status add_record(Json& state, const Json* payload) {
  // This tests presence only; whether the values have the right form is decided by the record
  // check in insert_new_by_id.
  if (auto present = require_fields(*payload, keys); !present) return present;
  auto record_id = optional_id(*payload);
  if (!record_id) return fail(std::move(record_id.error()));
  auto records = list_of(state);
  if (!records) return fail(std::move(records.error()));
  // "runtime" is taken out before the record check, so a timer sent together with its run state is
  // stored without it.
  auto added = insert_new_by_id<R>(**records, kind == kTimer ? without_runtime(*payload) : *payload,
                                   std::move(*record_id), kind);
  if (!added) return fail(std::move(added.error()));
  return done();
}

// Every element of the array under `key` of `parent` for which `drop` holds
// is removed; a missing or non-array value is left.
template <class Drop>
void erase_from(Json& parent, std::string_view key, Drop drop) {
  Json* list = obj_find(parent, key);
  // The elements that stay keep their order.
  if (list && list->is_array()) std::erase_if(list->get_ref<Json::array_t&>(), drop);
}

// `visit` on every object of the show's "cues" array.
template <class Visit>
void for_each_cue(Json& state, Visit visit) {
  // A missing list means nothing to visit, not an error, so clean-up steps can call this without
  // testing first.
  Json* cues = obj_find(state, "cues");
  if (!cues || !cues->is_array()) return;
  for (Json& cue : *cues) {
    // `visit` may change the cue but must not add or remove cues, as the loop is still walking the
    // array.
    if (cue.is_object()) visit(cue);
  }
}

// `visit` on every user settings object.
template <class Visit>
void for_each_user(Json& state, Visit visit) {
  Json* users = obj_find(state, "userSettingsByUsername");
  if (!users || !users->is_object()) return;
  // `user` refers to the stored value, so what `visit` changes is changed in the state.
  for (auto& [name, user] : users->items()) {
    if (user.is_object()) visit(user);
  }
}

// A null pointer gives false, so the result of obj_find can be passed in directly.
bool is_string_equal(const Json* value, std::string_view text) {
  return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

Status delete_timer(Json& state, const Json* payload) {
  auto timer_id = id(*payload);
  if (!timer_id) return fail(std::move(timer_id.error()));
  // The built-in timer is kept and the request still succeeds. As this comes before the list is
  // reached, it holds even when the timers array is missing.
  if (*timer_id == kBuiltInTimerId) return done();
  auto timers = timers_of(state);
  if (!timers) return fail(std::move(timers.error()));
  // The timers array has been found by now, and nothing after this point can fail, so the deletion
  // and its clean-up are carried out together. An unknown id is no error, and references to it are
  // still cleared.
  delete_by_id(**timers, *timer_id);
  for_each_cue(state, [&](Json& cue) {
    // The whole extension goes, not just its "timerId"; delete_network_destination, by contrast,
    // keeps the extension and clears the reference.
    erase_from(cue, "cueExtensions", [&](const Json& extension) {
      const Json* timer = obj_find(extension, "timer");
      return timer && is_string_equal(obj_find(*timer, "timerId"), *timer_id);
    });
  });
  // Matches a widget of the form {"widgetType": {"stopwatch": {"timerId": ...}}}. Widgets without
  // a "stopwatch" entry stay in the layout.
  auto shows_timer = [&](const Json& widget) {
    const Json* type = obj_find(widget, "widgetType");
    const Json* stopwatch = type ? obj_find(*type, "stopwatch") : nullptr;
    return stopwatch && is_string_equal(obj_find(*stopwatch, "timerId"), *timer_id);
  };
  for_each_user(state, [&](Json& user) {
    // A user can have widgets in two separate layouts, and both must lose those that show the
    // deleted timer.
    for (const std::string_view layout : {"performanceLayout", "widgetsWindowLayout"}) {
      if (Json* widgets = obj_find(user, layout)) erase_from(*widgets, "widgets", shows_timer);
    }
  });
  return done();
}

Status set_warnings(Json& state, const Json* payload) {
  // Settings are looked up before the payload is read, so a state without them fails even when the
  // payload has nothing to set.
  auto settings = settings_object(state);
  if (!settings) return fail(std::move(settings.error()));
  const Json* disabled = obj_find(*payload, "disabledWarningTypes");
  // A missing key changes nothing and succeeds, whereas an empty array goes on to replace the
  // stored list.
  if (!disabled) return done();
  // Reading serves as the check; it comes before the write, so a list that does not read leaves
  // the old one in place.
  auto read = json_io::read_value<std::vector<file_struct::WarningType>>(*disabled);
  if (!read) return fail("disabledWarningTypes is invalid: " + read.error().message);
  (**settings)["disabledWarningTypes"] = *disabled;
  return done();
}

// Makes `key` of `parent` an object when it is missing ("{key} must be an
// object" when it holds something else).
Read<Json*> object_child(Json& parent, std::string_view key, const Json& when_missing) {
  Json* child = obj_find(parent, key);
  // The assignment copies the default into `parent` and yields the stored value, so the pointer
  // leads into `parent` and not to the shared default.
  if (!child) return &(parent[std::string(key)] = when_missing);
  if (!child->is_object()) return fail(std::string(key) + " must be an object");
  return child;
}

const Json& default_view_settings() {
  // Converted once on the first call; callers get a reference and object_child copies from it.
  static const Json settings = json_io::write_value(file_struct::default_view_settings());
  return settings;
}

Status set_visibility(Json& state, std::string username, const Json* payload) {
  const Json* category_id = obj_find(*payload, "categoryId");
  if (!category_id || !category_id->is_string()) return fail("categoryId is required");
  const Json* visibility = obj_find(*payload, "visibility");
  if (!visibility) return fail("visibility is required");
  // The payload is checked completely before the user's settings are opened. Only the one
  // visibility value is tested here, not the settings around it.
  if (auto read = json_io::read_value<file_struct::CueCategoryVisibility>(*visibility); !read) {
    return fail("visibility is invalid: " + read.error().message);
  }
  // From here on the changes go to the copy inside `user`. An early return drops them, including
  // any "viewSettings" object that object_child has just added.
  auto user = UserSettingsEdit::open(state, username);
  if (!user) return fail(std::move(user.error()));
  auto view = object_child(user->entry(), "viewSettings", default_view_settings());
  if (!view) return fail(std::move(view.error()));
  // The map starts empty when the view settings have none, then gains or replaces the one entry
  // for this category.
  auto visibilities = object_child(**view, "cueCategoryVisibility", Json::object());
  if (!visibilities) return fail(std::move(visibilities.error()));
  (**visibilities)[category_id->get<std::string>()] = *visibility;
  user->commit();
  return done();
}

Status delete_cue_category(Json& state, const Json* payload) {
  auto category_id = id(*payload);
  if (!category_id) return fail(std::move(category_id.error()));
  // The categories array is tested before any cue is removed, so a failure here leaves the cues
  // untouched.
  auto categories = categories_of(state);
  if (!categories) return fail(std::move(categories.error()));
  // The ids are collected first because delete_cues removes elements from the very array that
  // for_each_cue walks.
  std::vector<std::string> cue_ids;
  for_each_cue(state, [&](Json& cue) {
    const Json* cue_id = obj_find(cue, "id");
    if (is_string_equal(obj_find(cue, "cueCategory"), *category_id) && cue_id && cue_id->is_string()) {
      cue_ids.push_back(cue_id->get<std::string>());
    }
  });
  // This also clears jumps to the removed cues: if cues 1 and 2 belong to the category and cue 3
  // jumps to cue 2, then 1 and 2 go and cue 3 stays with a null destination.
  delete_cues(state, cue_ids);
  delete_by_id(**categories, *category_id);
  for_each_user(state, [&](Json& user) {
    Json* view = obj_find(user, "viewSettings");
    Json* visibilities = view ? obj_find(*view, "cueCategoryVisibility") : nullptr;
    // The users' visibility maps are keyed by category id, so the entry is erased by key; a user
    // without one is unaffected.
    if (visibilities && visibilities->is_object()) visibilities->erase(*category_id);
  });
  return done();
}

Status set_global_settings(Json& state, const Json* payload) {
  auto settings = settings_object(state);
  if (!settings) return fail(std::move(settings.error()));
  // The merge is made on a copy, so settings that fail the check below never reach the state.
  Json merged = **settings;
  // The merge is shallow: a payload with "timers" replaces the whole timers array, while top-level
  // keys it does not name keep their stored values.
  for (const auto& [key, value] : payload->items()) merged[key] = value;
  if (auto read = json_io::read_value<file_struct::ShowFileSettings>(merged); !read) {
    return fail("settings are invalid: " + read.error().message);
  }
  **settings = std::move(merged);
  return done();
}

Status delete_network_destination(Json& state, const Json* payload) {
  auto destination_id = id(*payload);
  if (!destination_id) return fail(std::move(destination_id.error()));
  auto destinations = destinations_of(state);
  if (!destinations) return fail(std::move(destinations.error()));
  delete_by_id(**destinations, *destination_id);
  for_each_cue(state, [&](Json& cue) {
    Json* extensions = obj_find(cue, "cueExtensions");
    // This leaves the visitor for the current cue only; for_each_cue goes on with the next one.
    if (!extensions || !extensions->is_array()) return;
    for (Json& extension : *extensions) {
      Json* osc = obj_find(extension, "osc");
      Json* target = osc && osc->is_object() ? obj_find(*osc, "networkDestinationId") : nullptr;
      // A null `target` never compares equal, so it is not dereferenced. The extension itself
      // stays, with no destination chosen.
      if (is_string_equal(target, *destination_id)) *target = nullptr;
    }
  });
  return done();
}

Status set_display_settings_for_user(Json& state, std::string username, const Json* payload) {
  auto user = UserSettingsEdit::open(state, username);
  if (!user) return fail(std::move(user.error()));
  auto view = object_child(user->entry(), "viewSettings", default_view_settings());
  if (!view) return fail(std::move(view.error()));
  // The two layouts are stored beside "viewSettings" in the user's entry, not inside it, so they
  // are kept out of the view merge and handled on their own below.
  constexpr std::string_view layouts[] = {"performanceLayout", "widgetsWindowLayout"};
  for (const auto& [key, value] : payload->items()) {
    if (std::find(std::begin(layouts), std::end(layouts), key) == std::end(layouts)) (**view)[key] = value;
  }
  // The check covers the merged view as a whole, so keys already stored count as well as those
  // just sent.
  if (auto read = json_io::read_value<file_struct::ViewSettings>(**view); !read) {
    return fail("view settings are invalid: " + read.error().message);
  }
  for (const std::string_view key : layouts) {
    const Json* layout = obj_find(*payload, key);
    if (!layout) continue;
    // Each layout is checked before it enters the copy. If the first is good and the second is
    // not, the return skips commit, and the first layout and the view changes are dropped with it.
    if (auto read = json_io::read_value<file_struct::PerformanceLayout>(*layout); !read) {
      return fail(std::string(key) + " is invalid: " + read.error().message);
    }
    // A layout is replaced as a whole, not merged with the stored one.
    user->entry()[std::string(key)] = *layout;
  }
  user->commit();
  return done();
}

// add_record takes its keys as a reference template argument, which needs a named object with
// static storage; these spans provide one for each key array.
constexpr std::span<const std::string_view> kTimerAdd = kTimerKeys;
constexpr std::span<const std::string_view> kCategoryAdd = kCategoryKeys;
constexpr std::span<const std::string_view> kDestinationAdd = kDestinationKeys;

}  // namespace

std::span<const TransformRow> settings_transforms() {
  using file_struct::CueCategory;
  using file_struct::NetworkDestination;
  using file_struct::TimerDefinition;
  // The readers after each function follow the order of its parameters. A default Payload reads
  // argument 0; the two transforms for one user take the name from argument 0 and the payload from
  // argument 1.
  static const TransformRow table[] = {
      {"setTimer", with_args(&set_record<TimerDefinition, &timers_of, kTimer>, Payload{})},
      {"addTimer", with_args(&add_record<TimerDefinition, &timers_of, kTimer, kTimerAdd>, Payload{})},
      {"deleteTimer", with_args(&delete_timer, Payload{})},
      {"setWarnings", with_args(&set_warnings, Payload{})},
      {"setVisibility", with_args(&set_visibility, UserName{0}, Payload{1})},
      {"setCueCategory", with_args(&set_record<CueCategory, &categories_of, kCueCategory>, Payload{})},
      {"addCueCategory", with_args(&add_record<CueCategory, &categories_of, kCueCategory, kCategoryAdd>, Payload{})},
      {"deleteCueCategory", with_args(&delete_cue_category, Payload{})},
      {"setGlobalSettings", with_args(&set_global_settings, Payload{})},
      {"setNetworkDestination",
       with_args(&set_record<NetworkDestination, &destinations_of, kNetworkDestination>, Payload{})},
      {"addNetworkDestination",
       with_args(&add_record<NetworkDestination, &destinations_of, kNetworkDestination, kDestinationAdd>, Payload{})},
      {"deleteNetworkDestination", with_args(&delete_network_destination, Payload{})},
      {"setDisplaySettingsForUser", with_args(&set_display_settings_for_user, UserName{0}, Payload{1})},
  };
  return table;
}

}  // namespace transforms::show_state
