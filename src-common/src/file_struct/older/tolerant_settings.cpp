// The key-by-key readers of the 0.12.2 and 0.12.4 view and user settings.
#include <algorithm>

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/older/v0_12_4.hpp"
#include "file_struct/view_settings.hpp"

namespace file_struct::older::tolerant {
namespace {

using Json = nlohmann::ordered_json;

// The whole value as an object; any other kind counts as an object without
// keys.
bool take_object(json_io::Source& source, const json_io::Head& head, Json& object) {
  if (!source.rest_as_json(head, object)) return false;
  // A null or a number in place of the settings thus reads like {}, and the callers' handling of
  // absent keys applies.
  if (!object.is_object()) object = Json::object();
  return true;
}

// Moves `key` with its value out of `object` into an object of its own.
Json take_key(Json& object, const char* key) {
  // Without the key the result is an empty object, so a later read_if_present on it finds nothing
  // and keeps the default.
  Json alone = Json::object();
  const auto found = object.find(key);
  if (found != object.end()) {
    alone[key] = std::move(*found);
    object.erase(found);
  }
  return alone;
}

// Reads `key` into `out` when the object has it. A value that its reader
// refuses fails the whole record with that reader's message.
template <class T>
bool read_if_present(json_io::Source& source, Json& object, const char* key, T& out) {
  // Absence counts as success and leaves `out` alone, so the caller must put the default there
  // beforehand. The value is moved out of the object, so a key can be read only once this way.
  const auto found = object.find(key);
  if (found == object.end()) return true;
  auto result = json_io::read_value<T>(std::move(*found));
  if (!result) return source.fail(std::move(result.error().message));
  out = std::move(*result);
  return true;
}

// The current schema's view settings differ from those of 0.12.2 only in
// the keys of the category visibility (ids there, numbers here). Its reader
// takes every other key, the older widgets window state included; the
// numbered visibility and the view mode, which it would look up after it,
// are read here in the same order.
bool read_view_settings(json_io::Source& source, const json_io::Head& head, v0_12_2::ViewSettings& out) {
  Json object;
  if (!take_object(source, head, object)) return false;
  // Both keys must leave the object before view_settings_from_json runs, or it would read the
  // visibility map with the current schema's key type.
  Json visibility = take_key(object, "cueCategoryVisibility");
  Json view_mode = take_key(object, "showViewMode");
  auto shared = view_settings_from_json(object);
  if (!shared) return source.fail(std::move(shared.error()));
  v0_12_2::ViewSettings view;
  view.current_window = shared->current_window;
  view.zoom_level = shared->zoom_level;
  view.table_view_options = std::move(shared->table_view_options);
  view.document_window_states = std::move(shared->document_window_states);
  // A fault in a shared key is reported before one in these two, and the visibility before the
  // view mode. `out` is assigned after both succeed, so a failed read leaves it unchanged.
  if (!read_if_present(source, visibility, "cueCategoryVisibility", view.cue_category_visibility) ||
      !read_if_present(source, view_mode, "showViewMode", view.show_view_mode)) {
    return false;
  }
  out = std::move(view);
  return true;
}

// Passes the field table explicitly, because describe() for this type returns the Custom whose
// writer is this very function.
void write_view_settings(json_io::Sink& sink, const v0_12_2::ViewSettings& value) {
  json_io::write_with(v0_12_2::view_settings_fields(), sink, value);
}

// The flat layout of 0.12.1 held the view keys in the user object itself.
constexpr const char* kFlatViewKeys[] = {"currentWindow",        "zoomLevel",          "tableViewOptions",
                                         "documentWindowStates", "widgetsWindowState", "cueCategoryVisibility",
                                         "showViewMode"};

// A "viewSettings" key wins whatever its value, and flat keys beside it are then ignored: with
// both present, a flat "zoomLevel" has no effect. Only flat keys that exist are copied, so missing
// ones stay missing for the view reader to handle.
Json take_view_object(Json& user) {
  const auto found = user.find("viewSettings");
  if (found != user.end()) return std::move(*found);
  Json view = Json::object();
  for (const char* key : kFlatViewKeys) {
    const auto flat = user.find(key);
    if (flat != user.end()) view[key] = *flat;
  }
  return view;
}

// Never fails the record: a missing key, null, 1 or the string "true" all give false.
bool boolean_or_false(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

// Used for writing only; read_user_settings looks up its keys itself. A new setting therefore has
// to be added in both places, and both user types must have the member.
template <class User>
const json_io::Record<User>& user_settings_fields() {
  using F = json_io::Field<User>;
  static constexpr F fields[] = {
      F::template required<&User::view_settings>("viewSettings"),
      F::template required<&User::performance_layout>("performanceLayout"),
      F::template required<&User::widgets_window_layout>("widgetsWindowLayout"),
      F::template required<&User::pdf_export_settings>("pdfExportSettings"),
      F::template required<&User::csv_export_settings>("csvExportSettings"),
      F::template required<&User::disable_horizontal_snapping>("disableHorizontalSnapping"),
      F::template required<&User::disable_vertical_snapping>("disableVerticalSnapping"),
      F::template required<&User::performance_cue_follow_mode>("performanceCueFollowMode"),
      F::template required<&User::performance_cue_jump_position>("performanceCueJumpPosition"),
  };
  static constexpr json_io::Record<User> record{"UserSettings", fields};
  return record;
}

}  // namespace

// Strictness differs by key. A refused view, layout or export setting fails the whole record,
// while the snapping flags, the follow mode and the jump position fall back without an error. The
// result is built in a local and moved to `out` at the end, so a failure leaves `out` untouched.
template <class User>
bool read_user_settings(json_io::Source& source, const json_io::Head& head, User& out) {
  Json object;
  if (!take_object(source, head, object)) return false;
  User user;
  // Set before the keys are read, since an absent "performanceLayout" keeps what is here. The
  // widgets window layout gets no such default and keeps its initial value.
  user.performance_layout = v0_11_0::default_performance_layout();
  auto view = json_io::read_value<v0_12_2::ViewSettings>(take_view_object(object));
  if (!view) return source.fail(std::move(view.error().message));
  user.view_settings = std::move(*view);
  if (!read_if_present(source, object, "performanceLayout", user.performance_layout) ||
      !read_if_present(source, object, "widgetsWindowLayout", user.widgets_window_layout) ||
      !read_if_present(source, object, "pdfExportSettings", user.pdf_export_settings) ||
      !read_if_present(source, object, "csvExportSettings", user.csv_export_settings)) {
    return false;
  }
  user.disable_horizontal_snapping = boolean_or_false(object, "disableHorizontalSnapping");
  user.disable_vertical_snapping = boolean_or_false(object, "disableVerticalSnapping");
  // A mode that its reader refuses is dropped and the initial value stays; the error is not passed
  // to the source.
  if (const auto mode = object.find("performanceCueFollowMode"); mode != object.end()) {
    auto read = json_io::read_value<v0_9_4::PerformanceCueFollowMode>(std::move(*mode));
    if (read) user.performance_cue_follow_mode = *read;
  }
  // Numbers are pulled into 0 to 1: 1.7 becomes 1.0 and -0.2 becomes 0.0. Other kinds, such as the
  // string "0.5", leave the initial value.
  if (const auto jump = object.find("performanceCueJumpPosition"); jump != object.end() && jump->is_number()) {
    user.performance_cue_jump_position = std::clamp(jump->get<double>(), 0.0, 1.0);
  }
  out = std::move(user);
  return true;
}

// Writes the nested "viewSettings" form, even for a user that was read from the flat layout.
template <class User>
void write_user_settings(json_io::Sink& sink, const User& value) {
  json_io::write_with(user_settings_fields<User>(), sink, value);
}

// The template bodies live in this source file, so other sources can link only to the instances
// named here. Another user settings type needs its own pair of lines.
template bool read_user_settings(json_io::Source&, const json_io::Head&, v0_12_2::UserSettings&);
template bool read_user_settings(json_io::Source&, const json_io::Head&, v0_12_4::UserSettings&);
template void write_user_settings(json_io::Sink&, const v0_12_2::UserSettings&);
template void write_user_settings(json_io::Sink&, const v0_12_4::UserSettings&);

}  // namespace file_struct::older::tolerant

namespace file_struct::v0_12_2 {

const json_io::Custom<ViewSettings>& describe(json_io::Type<ViewSettings>) {
  static constexpr json_io::Custom<ViewSettings> custom{&older::tolerant::read_view_settings,
                                                        &older::tolerant::write_view_settings};
  return custom;
}

// The table behind write_view_settings, kept apart from describe(), which returns the custom
// reader and writer. It has no "widgetsWindowState" field, so that older key is accepted on
// reading but not written back.
const json_io::Record<ViewSettings>& view_settings_fields() {
  using F = json_io::Field<ViewSettings>;
  static constexpr F fields[] = {
      F::required<&ViewSettings::current_window>("currentWindow"),
      F::required<&ViewSettings::zoom_level>("zoomLevel"),
      F::required<&ViewSettings::table_view_options>("tableViewOptions"),
      F::required<&ViewSettings::document_window_states>("documentWindowStates"),
      F::required<&ViewSettings::cue_category_visibility>("cueCategoryVisibility"),
      F::required<&ViewSettings::show_view_mode>("showViewMode"),
  };
  static constexpr json_io::Record<ViewSettings> record{"ViewSettings", fields};
  return record;
}

}  // namespace file_struct::v0_12_2
