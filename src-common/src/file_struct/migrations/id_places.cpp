#include "file_struct/migrations/id_places.hpp"

#include <algorithm>
#include <vector>

namespace file_struct::id_migration {
namespace {

// The member `key` of `value` when `value` is an object that has it.
Json* member(Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

Json* member_path(Json& value, std::initializer_list<std::string_view> keys) {
  Json* at = &value;
  for (const std::string_view key : keys) {
    at = member(*at, key);
    if (!at) return nullptr;
  }
  return at;
}

// Each object element of the array at `list`, if it is one.
template <class Visit>
void for_each_object(Json* list, Visit&& visit) {
  if (!list || !list->is_array()) return;
  for (Json& element : *list) {
    if (element.is_object()) visit(element);
  }
}

template <class Visit>
void for_each_user(Json& show, Visit&& visit) {
  Json* users = member(show, "userSettingsByUsername");
  if (!users || !users->is_object()) return;
  for (auto& entry : users->items()) visit(entry.value());
}

constexpr std::string_view kLayoutKeys[] = {"performanceLayout", "widgetsWindowLayout"};

template <class Visit>
void for_each_widget(Json& show, Visit&& visit) {
  for_each_widget_list(show, [&](Json& widgets) { for_each_object(&widgets, visit); });
}

void visit_if_present(Json* value, std::string_view kind, const ReferenceVisitor& visit) {
  if (value) visit(*value, kind);
}

void group_rows(Json& extensions) {
  Json groups = Json::object();
  for (Json& row : extensions) {
    if (!row.is_object() || row.empty()) continue;
    const std::string group = row.begin().key();
    Json& rows = groups[group];
    if (rows.is_null()) rows = Json::array();
    rows.push_back(std::move(row));
  }
  extensions = std::move(groups);
}

void flatten_groups(Json& extensions) {
  std::vector<std::string> names;
  for (const auto& entry : extensions.items()) names.push_back(entry.key());
  std::stable_sort(names.begin(), names.end());
  Json rows = Json::array();
  for (const std::string& name : names) {
    Json& group = extensions[name];
    if (!group.is_array()) continue;
    for (Json& row : group) rows.push_back(std::move(row));
  }
  extensions = std::move(rows);
}

}  // namespace

void for_each_record(Json& show, const RecordVisitor& visit) {
  auto visit_as = [&](std::string_view kind) { return [&visit, kind](Json& record) { visit(record, kind); }; };
  for_each_object(member(show, "cues"), visit_as(kinds::cues));
  for_each_object(member(show, "cueCategories"), visit_as(kinds::cue_categories));
  for_each_object(member_path(show, {"settings", "timers"}), visit_as(kinds::timers));
  for_each_object(member_path(show, {"settings", "networkDestinations"}), visit_as(kinds::network_destinations));
  for_each_widget(show, visit_as(kinds::widgets));
}

void for_each_widget_list(Json& show, const std::function<void(Json& widgets)>& visit) {
  for_each_user(show, [&](Json& user) {
    for (const std::string_view layout : kLayoutKeys) {
      Json* widgets = member_path(user, {layout, "widgets"});
      if (widgets && widgets->is_array()) visit(*widgets);
    }
  });
}

void for_each_cue_reference(Json& show, const ReferenceVisitor& visit) {
  for_each_object(member(show, "cues"), [&](Json& cue) {
    visit_if_present(member(cue, "cueCategory"), kinds::cue_categories, visit);
    visit_if_present(member_path(cue, {"cueDestination", "cueId"}), kinds::cues, visit);
    if (Json* extensions = member(cue, "cueExtensions")) rewrite_extension_rows(*extensions, visit);
  });
}

void for_each_stopwatch_timer(Json& show, const ReferenceVisitor& visit) {
  for_each_widget(show, [&](Json& widget) {
    visit_if_present(member_path(widget, {"widgetType", "stopwatch", "timerId"}), kinds::timers, visit);
  });
}

void for_each_visibility_object(Json& show, const std::function<void(Json& visibility)>& visit) {
  for_each_user(show, [&](Json& user) {
    Json* visibility = member_path(user, {"viewSettings", "cueCategoryVisibility"});
    if (visibility && visibility->is_object()) visit(*visibility);
  });
}

void rewrite_extension_rows(Json& extensions, const ReferenceVisitor& visit) {
  auto rewrite_row = [&](Json& row) {
    visit_if_present(member_path(row, {"timer", "timerId"}), kinds::timers, visit);
    visit_if_present(member_path(row, {"osc", "networkDestinationId"}), kinds::network_destinations, visit);
  };
  if (extensions.is_array()) {
    for_each_object(&extensions, rewrite_row);
  } else if (extensions.is_object()) {
    for (auto& group : extensions.items()) for_each_object(&group.value(), rewrite_row);
  }
}

void reshape_all_cue_extensions(Json& show, bool to_flat) {
  Json* cues = member(show, "cues");
  if (!cues || !cues->is_array() || cues->empty()) return;
  for_each_object(cues, [&](Json& cue) {
    Json* extensions = member(cue, "cueExtensions");
    if (!extensions) return;
    if (to_flat && extensions->is_object()) flatten_groups(*extensions);
    if (!to_flat && extensions->is_array()) group_rows(*extensions);
  });
}

void rekey_object(Json& object, const std::function<std::string(const std::string& key)>& new_key) {
  Json rebuilt = Json::object();
  for (auto& entry : object.items()) rebuilt[new_key(entry.key())] = std::move(entry.value());
  object = std::move(rebuilt);
}

void rewrite_ids(Json& show, const IdRules& rules) {
  for_each_record(show, rules.record);
  for_each_cue_reference(show, rules.reference);
  for_each_stopwatch_timer(show, rules.reference);
  for_each_visibility_object(show, [&](Json& visibility) { rekey_object(visibility, rules.visibility_key); });
  reshape_all_cue_extensions(show, rules.flat_extensions);
}

}  // namespace file_struct::id_migration
