/*
 * Changes the session document in place through named transforms, whose table rows pair each
 * function with the readers of its arguments. Timer transforms that write fields first get their
 * entry, or the whole timers map, from the ensure functions, which create missing parts. Selection
 * transforms call ensure_selection_maps and then rewrite a user's list through edit_selection. The
 * deleting and pruning transforms use plain lookups instead, so they do not create a map just to
 * remove something from it.
 */
#include "transforms/session_state/session_state.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "transforms/helpers.hpp"
#include "transforms/session_state/arguments.hpp"
#include "util/utf8.hpp"

namespace transforms::session_state {

using helpers::obj_find;
using helpers::obj_set;

namespace {

// Selections takes a map name as a reference template argument, so these names need static
// storage; the separate constants give edit and performance their own instantiations.
constexpr std::string_view kEditMap = "selectedCuesEditByUsername";
constexpr std::string_view kPerformanceMap = "selectedCuesPerformanceByUsername";
constexpr std::string_view kStandbyStates = "cueStandbyStates";

// Times are written as doubles; one that is not finite as null.
Json time_value(double milliseconds) { return std::isfinite(milliseconds) ? Json(milliseconds) : Json(nullptr); }

// A runtime field as a number; missing or of another kind counts as 0.
double number_or_zero(const Json& runtime, std::string_view key) {
  const Json* value = obj_find(runtime, key);
  return value && value->is_number() ? value->get<double>() : 0.0;
}

// An element that is not a string never equals `text`, so mixed lists need no check of kind first.
bool holds_string(const Json& list, const std::string& text) {
  return std::any_of(list.begin(), list.end(), [&](const Json& element) { return element == text; });
}

Json string_list(const std::vector<std::string>& ids) {
  Json list = Json::array();
  for (const std::string& id : ids) list.push_back(id);
  return list;
}

// The user's selection in `map` after `edit`, which sees the stored value
// (an array or anything else) and returns the new one. A map that is not an
// object is left as it is.
template <class Edit>
void edit_selection(Json& state, std::string_view map, const std::string& user, Edit edit) {
  // A missing map is not created here, which is why the selection transforms call
  // ensure_selection_maps beforehand.
  Json* selections = obj_find(state, map);
  if (!selections || !selections->is_object()) return;
  // A user without an entry gets a null one here, and `edit` then sees that null. Its result is
  // complete before it replaces the stored value, so `edit` may read the old list while building
  // the new one.
  Json& selection = (*selections)[user];
  selection = edit(selection);
}

// ---- timers ----

Status start_timer(Json& state, std::string timer_id, double start_time) {
  // The pointer leads into `state`, so the writes below change the document itself. If the stored
  // entry is neither null nor an object, obj_set leaves it alone and the transform still succeeds.
  auto timer = ensure_timer_state(state, timer_id);
  if (!timer) return fail(std::move(timer.error()));
  obj_set(**timer, "running", true);
  obj_set(**timer, "startTime", time_value(start_time));
  return done();
}

Status stop_timer(Json& state, std::string timer_id, double pause_time) {
  auto timer = ensure_timer_state(state, timer_id);
  if (!timer) return fail(std::move(timer.error()));
  Json& runtime = **timer;
  const Json* running = obj_find(runtime, "running");
  // A timer that is not running keeps its stashed time, so a second stop does not add the same
  // span again. An unknown timer has by now been created with the default runtime, and stays that
  // way.
  if (!running || *running != true) return done();
  // Adds the span since the last start to what earlier runs collected: stashed 2000, started at
  // 10000 and paused at 13500 gives 5500. startTime keeps its old value; start_timer overwrites it
  // on the next run.
  const double stashed = number_or_zero(runtime, "stashedTime") + (pause_time - number_or_zero(runtime, "startTime"));
  obj_set(runtime, "stashedTime", time_value(stashed));
  obj_set(runtime, "running", false);
  return done();
}

Status reset_timer(Json& state, std::string timer_id, double reset_time) {
  auto timer = ensure_timer_state(state, timer_id);
  if (!timer) return fail(std::move(timer.error()));
  // "running" is not touched, so a timer that runs goes on running, with nothing stashed and its
  // span counted from reset_time.
  obj_set(**timer, "stashedTime", time_value(0));
  obj_set(**timer, "startTime", time_value(reset_time));
  return done();
}

Status set_timer_time(Json& state, std::string timer_id, double start_time, double stashed_time) {
  auto timer = ensure_timer_state(state, timer_id);
  if (!timer) return fail(std::move(timer.error()));
  obj_set(**timer, "startTime", time_value(start_time));
  obj_set(**timer, "stashedTime", time_value(stashed_time));
  return done();
}

Status set_timer_runtime(Json& state, std::string timer_id, const Json* runtime) {
  // Checked before ensure_timer_state, so an ignored runtime does not create a timer entry either.
  if (!runtime->is_object()) return done();
  auto timer = ensure_timer_state(state, timer_id);
  if (!timer) return fail(std::move(timer.error()));
  if (const Json* running = obj_find(*runtime, "running")) {
    // A "running" of another kind than boolean stops the timer, while a missing one leaves the
    // stored flag as it is.
    obj_set(**timer, "running", running->is_boolean() ? *running : Json(false));
  }
  for (const std::string_view key : {"startTime", "stashedTime"}) {
    const Json* value = obj_find(*runtime, key);
    // A missing or non-numeric time keeps the stored value, so a partial runtime such as
    // {"startTime": 500} changes just that field.
    if (value && value->is_number()) obj_set(**timer, key, time_value(value->get<double>()));
  }
  return done();
}

Status delete_timer_runtime(Json& state, std::string timer_id) {
  // The built-in timer's entry cannot be removed this way; the request succeeds without a change.
  if (timer_id == kBuiltInTimerId) return done();
  Json* root = obj_find(state, "root");
  Json* timers = root ? obj_find(*root, "timers") : nullptr;
  // Erasing an id that is not there does nothing, so deleting twice also succeeds.
  if (timers && timers->is_object()) timers->erase(timer_id);
  return done();
}

Status stop_and_reset_all_timers(Json& state, double reset_time) {
  auto timers = ensure_timers_state(state);
  if (!timers) return fail(std::move(timers.error()));
  for (auto& [id, runtime] : (*timers)->items()) {
    // obj_set would turn null into an object with just the fields written here; the default
    // runtime keeps the shape the same as for a new timer. Entries of another kind stay as they
    // are.
    if (runtime.is_null()) runtime = default_runtime();
    obj_set(runtime, "running", false);
    obj_set(runtime, "stashedTime", time_value(0));
    obj_set(runtime, "startTime", time_value(reset_time));
  }
  return done();
}

// ---- standby states and references ----

Status set_cue_standby_state(Json& state, std::vector<std::string> cue_ids, std::string standby) {
  // Indexing creates the key as null when it is missing, and the next line makes it an object,
  // even for an empty id list. A value of another kind is kept, since obj_set writes nothing to
  // it.
  Json& states = state[std::string(kStandbyStates)];
  if (states.is_null()) states = Json::object();
  for (const std::string& id : cue_ids) obj_set(states, id, standby);
  return done();
}

Status delete_cue_standby_states(Json& state, std::vector<std::string> cue_ids) {
  Json* states = obj_find(state, kStandbyStates);
  if (!states || !states->is_object()) return done();
  for (const std::string& id : cue_ids) states->erase(id);
  return done();
}

Status prune_cue_references(Json& state, std::vector<std::string> valid_ids) {
  // Built once, as it is consulted for every selected cue of all users and again for the standby
  // states.
  const std::unordered_set<std::string> valid(valid_ids.begin(), valid_ids.end());
  auto is_valid = [&](const Json& element) { return element.is_string() && valid.contains(element.get<std::string>()); };
  // Covers all users in both maps, unlike the selection transforms, which edit one user's entry.
  for (const std::string_view map : {kEditMap, kPerformanceMap}) {
    Json* selections = obj_find(state, map);
    if (!selections || !selections->is_object()) continue;
    for (auto& [user, selection] : selections->items()) {
      // A stored selection that is not an array is kept as it is, not reset.
      if (!selection.is_array()) continue;
      Json kept = Json::array();
      for (Json& element : selection) {
        // Order and duplicates survive: with "a" and "c" valid, ["c", "b", 4, "a"] becomes ["c",
        // "a"]. The elements can be moved because the old array is replaced right after the loop.
        if (is_valid(element)) kept.push_back(std::move(element));
      }
      selection = std::move(kept);
    }
  }
  Json* states = obj_find(state, kStandbyStates);
  if (states && states->is_object()) {
    // Collects the survivors in a new object, because erasing from the map while iterating over it
    // would upset the iteration.
    Json kept = Json::object();
    for (auto& [id, standby] : states->items()) {
      if (valid.contains(id)) kept[id] = std::move(standby);
    }
    *states = std::move(kept);
  }
  return done();
}

// ---- selections ----

// Every selection transform, on the edit map or the performance map.
template <std::string_view const& Map>
struct Selections {
  static Status set(Json& state, std::vector<std::string> cue_ids, std::string user) {
    ensure_selection_maps(state, user);
    // Stores the ids in the order given, duplicates included, whatever was selected before.
    edit_selection(state, Map, user, [&](const Json&) { return string_list(cue_ids); });
    return done();
  }

  static Status toggle(Json& state, std::string cue_id, std::string user) {
    ensure_selection_maps(state, user);
    edit_selection(state, Map, user, [&](const Json& selection) {
      // A stored value that is not a list counts as an empty selection, so the cue becomes its one
      // element.
      if (!selection.is_array()) return Json::array({cue_id});
      Json next = Json::array();
      // With ["a", "b"] stored, toggling "c" appends it and gives ["a", "b", "c"].
      if (!holds_string(selection, cue_id)) {
        next = selection;
        next.push_back(cue_id);
        return next;
      }
      for (const Json& element : selection) {
        // Drops each occurrence, so toggling "b" in ["b", "a", "b"] leaves ["a"]; removing just
        // one would leave the cue selected.
        if (element != cue_id) next.push_back(element);
      }
      return next;
    });
    return done();
  }

  // Keeps the elements for which `keep(element, listed)` holds, where
  // `listed` says whether the element is a string of the list.
  template <bool KeepListed>
  static Status filter(Json& state, std::vector<std::string> cue_ids, std::string user) {
    ensure_selection_maps(state, user);
    const std::unordered_set<std::string> listed(cue_ids.begin(), cue_ids.end());
    edit_selection(state, Map, user, [&](const Json& selection) {
      Json next = Json::array();
      // A stored value that is not a list becomes an empty one in both variants.
      if (!selection.is_array()) return next;
      for (const Json& element : selection) {
        const bool is_listed = element.is_string() && listed.contains(element.get<std::string>());
        // Deselecting keeps what is not a string; keeping the listed drops it.
        const bool keep = KeepListed ? is_listed : (!element.is_string() || !is_listed);
        // With ["a", 7, "b"] stored and "a" listed, deselecting leaves [7, "b"] and keeping the
        // listed leaves ["a"]. Listed ids that were not selected are not added.
        if (keep) next.push_back(element);
      }
      return next;
    });
    return done();
  }
};

Status clear_all_cue_selections(Json& state, std::string user) {
  ensure_selection_maps(state, user);
  for (const std::string_view map : {kEditMap, kPerformanceMap}) {
    // Empties the entry of this one user in both maps; the user keeps an empty list, not a missing
    // key.
    edit_selection(state, map, user, [](const Json&) { return Json::array(); });
  }
  return done();
}

Status ensure_active_session_selections(Json& state, std::string user) {
  // The transform consists of this call's effect: both maps and the user's entries exist
  // afterwards, and existing selections stay.
  ensure_selection_maps(state, user);
  return done();
}

using Edit = Selections<kEditMap>;
using Performance = Selections<kPerformanceMap>;

}  // namespace

std::string user_key(const Json* name) {
  // The name is tested for blanks but not trimmed, so " a " and "a" select different entries.
  if (name && name->is_string() && !util::is_blank(name->get_ref<const std::string&>())) return name->get<std::string>();
  return std::string(kDefaultUserKey);
}

Json default_runtime() {
  Json runtime = Json::object();
  runtime["running"] = false;
  // These zeros are integers, while the timer transforms write times as doubles, or as null when
  // not finite.
  runtime["startTime"] = 0;
  runtime["stashedTime"] = 0;
  return runtime;
}

Json timers_default_seed() {
  Json timers = Json::object();
  timers[std::string(kBuiltInTimerId)] = default_runtime();
  return timers;
}

void ensure_selection_maps(Json& state, std::string_view user) {
  constexpr std::pair<std::string_view, std::string_view> maps[] = {{kEditMap, "selectedCuesEdit"},
                                                                    {kPerformanceMap, "selectedCuesPerformance"}};
  for (const auto& [map, legacy] : maps) {
    Json& selections = state[std::string(map)];
    if (selections.is_null()) selections = Json::object();
    // A map of another kind is left alone, and edit_selection later skips it too.
    if (!selections.is_object()) continue;
    const Json* old = obj_find(state, legacy);
    // An existing default entry wins over the older single-user value, and a null one is not
    // carried over.
    if (old && !old->is_null() && !selections.contains(kDefaultUserKey)) {
      selections[std::string(kDefaultUserKey)] = *old;
    }
    // Must follow the copy above: for the default user an empty list created first would block the
    // old selection. For user "u1", an old "selectedCuesEdit" of ["a"] gives {"__default__":
    // ["a"], "u1": []}.
    if (!selections.contains(user)) selections[std::string(user)] = Json::array();
  }
  // The old keys go whether or not their values were copied, so later calls find just the maps.
  for (const auto& [map, legacy] : maps) state.erase(std::string(legacy));
}

// The returned pointer leads into `state` and holds only while the document's structure around it
// stays unchanged.
Read<Json*> ensure_timers_state(Json& state) {
  Json& root = state["root"];
  if (root.is_null()) {
    root = Json::object();
    root["timers"] = timers_default_seed();
  }
  if (!root.is_object()) return fail("root must be an object");
  Json& timers = root["timers"];
  // Handles an object "root" without timers; the seed makes sure that a newly created map already
  // holds the built-in timer.
  if (timers.is_null()) timers = timers_default_seed();
  if (!timers.is_object()) return fail("root.timers must be an object");
  return &timers;
}

Read<Json*> ensure_timer_state(Json& state, const std::string& timer_id) {
  auto timers = ensure_timers_state(state);
  if (!timers) return timers;
  // An unknown id is inserted as null and then given the default runtime. Any other stored value
  // is returned unchanged, even if it is not an object, so callers must not assume one.
  Json& runtime = (**timers)[timer_id];
  if (runtime.is_null()) runtime = default_runtime();
  return &runtime;
}

std::span<const TransformRow> session_transforms() {
  // Static, so the returned span stays valid after the call. A reader's number is its position in
  // the arguments, and the readers stand in the order of the function's parameters after `state`;
  // a new row must keep both in step.
  static const TransformRow table[] = {
      {"startTimer", with_args(&start_timer, StringArg{0, "timerId"}, NumberArg{1, "startTime"})},
      {"stopTimer", with_args(&stop_timer, StringArg{0, "timerId"}, NumberArg{1, "pauseTime"})},
      {"resetTimer", with_args(&reset_timer, StringArg{0, "timerId"}, NumberArg{1, "resetTime"})},
      {"setTimerTime",
       with_args(&set_timer_time, StringArg{0, "timerId"}, NumberArg{1, "startTime"}, NumberArg{2, "stashedTime"})},
      {"setTimerRuntime", with_args(&set_timer_runtime, StringArg{0, "timerId"}, RuntimeArg{1})},
      {"deleteTimerRuntime", with_args(&delete_timer_runtime, StringArg{0, "timerId"})},
      {"stopAndResetAllTimers", with_args(&stop_and_reset_all_timers, NumberArg{0, "resetTime"})},
      {"setCueStandbyState", with_args(&set_cue_standby_state, StringListArg{0, "cueIds"}, StandbyStateArg{1})},
      {"deleteCueStandbyStates", with_args(&delete_cue_standby_states, StringListArg{0, "cueIds"})},
      {"pruneCueReferences", with_args(&prune_cue_references, StringListArg{0, "validCueIds"})},
      {"setSelectedCuesEdit", with_args(&Edit::set, StringListArg{0, "cueIds"}, UserArg{1})},
      {"setSelectedCuesPerformance", with_args(&Performance::set, StringListArg{0, "cueIds"}, UserArg{1})},
      {"toggleSelectCueEdit", with_args(&Edit::toggle, StringArg{0, "cueId"}, UserArg{1})},
      {"toggleSelectCuePerformance", with_args(&Performance::toggle, StringArg{0, "cueId"}, UserArg{1})},
      {"deselectCuesEdit", with_args(&Edit::filter<false>, StringListArg{0, "cueIds"}, UserArg{1})},
      {"deselectCuesPerformance", with_args(&Performance::filter<false>, StringListArg{0, "cueIds"}, UserArg{1})},
      {"deselectAllCuesExceptEdit", with_args(&Edit::filter<true>, StringListArg{0, "cueIds"}, UserArg{1})},
      {"deselectAllCuesExceptPerformance",
       with_args(&Performance::filter<true>, StringListArg{0, "cueIds"}, UserArg{1})},
      {"clearAllCueSelections", with_args(&clear_all_cue_selections, UserArg{0})},
      {"ensureActiveSessionSelections", with_args(&ensure_active_session_selections, UserArg{0})},
  };
  return table;
}

}  // namespace transforms::session_state
