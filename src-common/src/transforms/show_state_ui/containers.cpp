/*
 * Locates or creates the parts of the show state that transforms write to, and moves list
 * elements. The two lookups report an error for a missing or wrongly shaped list and leave the
 * state alone, while the ensure functions overwrite a child of the wrong kind. What they return
 * refers to the state itself, so callers' writes take effect there at once.
 */
#include "transforms/show_state_ui/containers.hpp"

#include <algorithm>
#include <cmath>

#include "transforms/helpers.hpp"

namespace transforms::show_state_ui {

using helpers::obj_find;

Read<Json*> array_field(Json& state, std::string_view key) {
  Json* list = obj_find(state, key);
  if (!list || !list->is_array()) return fail("show state field '" + std::string(key) + "' must be an array");
  return list;
}

Read<Json*> settings_field_mut(Json& state, std::string_view key) {
  Json* settings = obj_find(state, "settings");
  Json* list = settings ? obj_find(*settings, key) : nullptr;
  if (!list || !list->is_array()) return fail("settings." + std::string(key) + " must be an array");
  return list;
}

Json& ensure_child_object(Json& object, std::string_view key, const Json& default_value) {
  // Indexing adds a missing key as null, so the kind test below covers missing and wrongly shaped
  // children alike.
  Json& child = object[std::string(key)];
  if (!child.is_object()) child = default_value;
  return child;
}

Json& ensure_child_array(Json& object, std::string_view key) {
  Json& child = object[std::string(key)];
  if (!child.is_array()) child = Json::array();
  return child;
}

Json& widget_instances(Json& user_entry, std::string_view layout_key) {
  static const Json empty_layout = [] {
    Json layout = Json::object();
    layout["widgets"] = Json::array();
    return layout;
  }();
  return ensure_child_array(ensure_child_object(user_entry, layout_key, empty_layout), "widgets");
}

void move_item(Json& list, double from, double to) {
  if (!list.is_array()) return;
  const double length = static_cast<double>(list.size());
  // Stated as a negated range so that NaN, which fails every comparison, is refused too. An empty
  // list admits no valid `from`, so the size minus one below cannot wrap.
  if (!(from >= 0 && from < length && to >= 0 && to <= length)) return;
  auto& items = list.get_ref<Json::array_t&>();
  const auto from_index = static_cast<size_t>(std::trunc(from));
  // The target counts places after the removal. With [A, B, C, D], moving 1 to 3 gives [A, C, D,
  // B]; a target of 4 is lowered to 3 and gives the same.
  const auto to_index = std::min(static_cast<size_t>(std::trunc(to)), items.size() - 1);
  Json moved = std::move(items[from_index]);
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(from_index));
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(to_index), std::move(moved));
}

}  // namespace transforms::show_state_ui
