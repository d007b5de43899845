#pragma once
// Where the show-interface transforms find what they change: top-level and
// settings lists, one user's settings and widget layouts, children made to
// exist, records by id, and moving one element of a list.
#include <string>
#include <string_view>

#include "transforms/show_state/records.hpp"
#include "transforms/transform_call.hpp"

namespace transforms::show_state_ui {

using show_state::find_by_id;
using show_state::UserSettingsEdit;

// The array under a top-level key: "show state field '{}' must be an array".
Read<Json*> array_field(Json& state, std::string_view key);

// The array under "settings" → key: "settings.{} must be an array" (also
// when "settings" is missing or not an object).
Read<Json*> settings_field_mut(Json& state, std::string_view key);

// The child object under `key` of `object`; written as `default_value` first
// when missing or not an object.
Json& ensure_child_object(Json& object, std::string_view key, const Json& default_value);
// The child array under `key`; written as [] first when missing or not an array.
Json& ensure_child_array(Json& object, std::string_view key);

// The "widgets" list of a layout of a user's settings entry, the layout made
// an object ({"widgets": []}) and its "widgets" an array when they are not.
Json& widget_instances(Json& user_entry, std::string_view layout_key);

// Moves the element at `from` to `to` (both truncated towards zero) when
// 0 <= from < length and 0 <= to <= length; `to` at or past the last place
// appends it.
void move_item(Json& list, double from, double to);

}  // namespace transforms::show_state_ui
