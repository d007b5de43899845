// The warning, default user, timer definition and network destination
// transforms of the show interface.
#include <algorithm>

#include "file_struct/show_settings.hpp"
#include "file_struct/warning_type.hpp"
#include "transforms/helpers.hpp"
#include "transforms/show_state_ui/arguments.hpp"
#include "transforms/show_state_ui/containers.hpp"
#include "transforms/show_state_ui/show_state_ui.hpp"
#include "util/utf8.hpp"

namespace transforms::show_state_ui {
namespace {

namespace json_io = file_struct::json_io;
using helpers::obj_find;
using show_state::validate_stored;

// Only tests that the value can be read as a WarningType. The parsed result is dropped, and
// callers go on working with the JSON as it was given.
Status check_warning_type(const Json& warning_type) {
  auto read = json_io::read_value<file_struct::WarningType>(warning_type);
  if (read) return done();
  return fail("warningType is invalid: " + read.error().message);
}

// The cue to mark, after the warning type is checked; none when unknown.
Read<Json*> cue_for_warning(Json& state, const std::string& cue_id, const Json& warning_type) {
  // The type is checked first, so a bad one is reported even when the cue is unknown. The result
  // has two levels: an error, or a success whose pointer may be null, and callers have to test
  // both.
  if (auto checked = check_warning_type(warning_type); !checked) return fail(std::move(checked.error()));
  auto cues = array_field(state, "cues");
  if (!cues) return cues;
  return find_by_id(**cues, cue_id);
}

// Removes each equal entry, duplicates included. The list must already be an array, which callers
// ensure with ensure_child_array.
void remove_all(Json& list, const Json& value) { std::erase(list.get_ref<Json::array_t&>(), value); }

void append_unless_present(Json& list, const Json& value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

Status ignore_cue_warning(Json& state, std::string cue_id, Json warning_type) {
  auto cue = cue_for_warning(state, cue_id, warning_type);
  if (!cue) return fail(std::move(cue.error()));
  // An unknown cue is skipped as a success. Ignoring the same type twice leaves a single entry,
  // because the append looks for an equal value first.
  if (*cue) append_unless_present(ensure_child_array(**cue, "ignoredWarningTypes"), warning_type);
  return done();
}

Status unignore_cue_warning(Json& state, std::string cue_id, Json warning_type) {
  auto cue = cue_for_warning(state, cue_id, warning_type);
  if (!cue) return fail(std::move(cue.error()));
  // Making the list comes before the removal, so a known cue that had no "ignoredWarningTypes" is
  // left with an empty one.
  if (*cue) remove_all(ensure_child_array(**cue, "ignoredWarningTypes"), warning_type);
  return done();
}

Status set_warning_type_disabled(Json& state, Json warning_type, bool disabled) {
  if (auto checked = check_warning_type(warning_type); !checked) return checked;
  Json* settings = obj_find(state, "settings");
  // A missing "settings" object is not created here; the call succeeds and changes nothing.
  if (!settings || !settings->is_object()) return done();
  Json& list = ensure_child_array(*settings, "disabledWarningTypes");
  if (disabled) {
    append_unless_present(list, warning_type);
  } else {
    remove_all(list, warning_type);
  }
  return done();
}

// The settings a user is given: the entry under `first_choice` (when there
// is one), else "__default__", else the first entry, else the defaults.
Json settings_to_give(const Json* users, const std::string& first_choice) {
  // The empty test matters for the last fallback, since front() needs at least one entry. The
  // result is a copy, so it stays usable while the caller alters the map it came from.
  if (users && users->is_object() && !users->empty()) {
    for (const std::string_view key : {std::string_view(first_choice), std::string_view("__default__")}) {
      if (const Json* entry = obj_find(*users, key)) return *entry;
    }
    return users->front();
  }
  return show_state::default_user_settings();
}

Json& object_at(Json& state, std::string_view key) { return ensure_child_object(state, key, Json::object()); }

// Gives a user a settings entry and, if the show has no owner, makes that user the owner. White
// space around the name is trimmed first, and a name that is blank after that changes nothing.
Status claim_default_user(Json& state, std::string username) {
  const std::string name(util::trim_white_space(username));
  if (name.empty()) return done();
  const Json* root = obj_find(state, "root");
  const Json* owner = root ? obj_find(*root, "defaultUsername") : nullptr;
  const Json* users = obj_find(state, "userSettingsByUsername");
  // A missing root, an owner that is not a string and an empty owner text all count as unclaimed.
  if (!owner || !owner->is_string() || owner->get_ref<const std::string&>().empty()) {
    // The first to claim the show takes over its settings and owns it.
    Json given = settings_to_give(users, name);
    // The settings had to be copied before this point: `users` points into the state, which the
    // following lines change, and the "__default__" entry that may be their source is erased
    // below.
    object_at(state, "root")["defaultUsername"] = name;
    Json& entries = object_at(state, "userSettingsByUsername");
    entries[name] = std::move(given);
    entries.erase("__default__");
    return done();
  }
  // Everyone after starts from the owner's settings.
  if (users && users->is_object() && users->contains(name)) return done();
  // If "ann" owns the show and "bob" claims, bob gets his own copy of ann's entry, and later
  // changes to one do not reach the other. An owner without an entry leads to the fallbacks of
  // settings_to_give.
  Json given = settings_to_give(users, owner->get<std::string>());
  object_at(state, "userSettingsByUsername")[name] = std::move(given);
  return done();
}

// A definition built key by key: the payload's value when `usable`, else
// the default.
struct DefinitionKey {
  std::string_view key;
  // Plain function pointers allow the key tables to be constexpr; the lambdas in them capture
  // nothing and so convert to this type.
  bool (*usable)(const Json& value);
  // Receives the id of the new record so that a default name can contain it; the other defaults
  // ignore it.
  Json (*otherwise)(const std::string& id);
};

bool is_string(const Json& value) { return value.is_string(); }
bool is_present(const Json&) { return true; }

// Only name and color fall back when they have the wrong kind. {"color": 5} becomes "#7033FF",
// while {"direction": 5} is kept and goes to the record check.
constexpr DefinitionKey kTimerKeys[] = {
    {"name", &is_string, [](const std::string& id) { return Json("Timer " + id); }},
    {"color", &is_string, [](const std::string&) { return Json("#7033FF"); }},
    {"direction", &is_present, [](const std::string&) { return Json("countUp"); }},
    {"startingAt", &is_present, [](const std::string&) { return Json(0); }},
    {"allowNegative", &is_present, [](const std::string&) { return Json(false); }},
};

// From an empty payload comes the name "Destination " followed by the id, with null for both
// address and port.
constexpr DefinitionKey kDestinationKeys[] = {
    {"name", &is_string, [](const std::string& id) { return Json("Destination " + id); }},
    {"ipAddress", &is_present, [](const std::string&) { return Json(nullptr); }},
    {"port", &is_present, [](const std::string&) { return Json(nullptr); }},
};

struct TimerList {
  using Record = file_struct::TimerDefinition;
  // TimerList and DestinationList hold only compile-time facts: which settings list, record type,
  // kind and keys to use. One set of templates below thus serves both, and another list would need
  // only such a struct and its key table.
  static constexpr std::string_view kList = "timers";
  static constexpr std::string_view kKind = show_state::kTimer;
  static constexpr std::span<const DefinitionKey> kKeys = kTimerKeys;
};

struct DestinationList {
  using Record = file_struct::NetworkDestination;
  static constexpr std::string_view kList = "networkDestinations";
  static constexpr std::string_view kKind = show_state::kNetworkDestination;
  static constexpr std::span<const DefinitionKey> kKeys = kDestinationKeys;
};

template <class List>
Status create_definition(Json& state, const Json* payload) {
  // The list is looked up first because the new id is generated against its records.
  auto records = settings_field_mut(state, List::kList);
  if (!records) return fail(std::move(records.error()));
  const std::string id = show_state::generate_unique_id(**records);
  Json record = Json::object();
  record["id"] = id;
  // Only keys from the table are taken over, so anything else in the payload is dropped, an "id"
  // included.
  for (const DefinitionKey& key : List::kKeys) {
    const Json* value = obj_find(*payload, key.key);
    record[std::string(key.key)] = value && key.usable(*value) ? *value : key.otherwise(id);
  }
  // Checking before push_back keeps a refused record out of the list.
  if (auto valid = validate_stored<typename List::Record>(record, List::kKind, id); !valid) return valid;
  (*records)->push_back(std::move(record));
  return done();
}

template <class List>
Status update_definition(Json& state, std::string id, const Json* updates) {
  // Merges the updates into a copy of the record, checks the result as a whole, and then replaces
  // the stored one. A failed check therefore discards all the updates together, and an unknown id
  // is a success without a change.
  auto records = settings_field_mut(state, List::kList);
  if (!records) return fail(std::move(records.error()));
  Json* stored = find_by_id(**records, id);
  if (!stored) return done();
  Json record = *stored;
  for (const auto& [key, value] : updates->items()) {
    // The merge is one level deep: a nested value replaces the stored one entirely, a null is
    // written as null, and keys not mentioned stay. Skipping "id" keeps the record's identity
    // fixed.
    if (key != "id") record[key] = value;
  }
  if (auto valid = validate_stored<typename List::Record>(record, List::kKind, id); !valid) return valid;
  *stored = std::move(record);
  return done();
}

template <class List>
Status move_definition(Json& state, double from, double to) {
  auto records = settings_field_mut(state, List::kList);
  if (!records) return fail(std::move(records.error()));
  // Indices outside the list are ignored by move_item, so this still reports success.
  move_item(**records, from, to);
  return done();
}

}  // namespace

std::span<const TransformRow> definition_transforms() {
  // Timers and destinations share their handlers; the template argument in a row decides which
  // settings list it changes.
  static const TransformRow table[] = {
      {"ignoreCueWarning", with_args(&ignore_cue_warning, UuidArg{0, "cueId"}, ValueArg{1, "warningType"})},
      {"unignoreCueWarning", with_args(&unignore_cue_warning, UuidArg{0, "cueId"}, ValueArg{1, "warningType"})},
      {"setWarningTypeDisabled",
       with_args(&set_warning_type_disabled, ValueArg{0, "warningType"}, BoolArg{1, "disabled"})},
      {"claimDefaultUser", with_args(&claim_default_user, StringArg{0, "username"})},
      {"createTimerDefinition", with_args(&create_definition<TimerList>, ObjectArg{0, "timer"})},
      {"updateTimerDefinition",
       with_args(&update_definition<TimerList>, UuidArg{0, "timerId"}, ObjectArg{1, "updates"})},
      {"moveTimerDefinition",
       with_args(&move_definition<TimerList>, NumberArg{0, "fromIndex"}, NumberArg{1, "toIndex"})},
      {"createNetworkDestination", with_args(&create_definition<DestinationList>, ObjectArg{0, "destination"})},
      {"updateNetworkDestination",
       with_args(&update_definition<DestinationList>, UuidArg{0, "destinationId"}, ObjectArg{1, "updates"})},
      {"moveNetworkDestination",
       with_args(&move_definition<DestinationList>, NumberArg{0, "fromIndex"}, NumberArg{1, "toIndex"})},
  };
  return table;
}

}  // namespace transforms::show_state_ui
