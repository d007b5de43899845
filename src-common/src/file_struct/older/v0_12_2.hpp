#pragma once
// Schema 0.12.2: a user's view state moves into "viewSettings", the follow
// mode and jump position move from the show to each user, and the show
// settings list the warning kinds switched off for the whole show.
//
// The view settings and the user settings of 0.12.2 and 0.12.4 are read key
// by key: a missing key takes its default, the flat 0.12.1 layout and the
// older widgets window state are still accepted, and the snapping flags, the
// follow mode and the jump position fall back instead of failing.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file_struct/older/v0_12_1.hpp"

namespace file_struct::v0_12_2 {

struct ViewSettings {
  v0_7_1::WindowType current_window{};
  double zoom_level = 1.0;
  TableViewOptions table_view_options{};
  std::map<DocumentWindowType, DocumentWindowState> document_window_states;
  v0_11_0::CueCategoryVisibilityMap cue_category_visibility;
  v0_10_2::ShowViewMode show_view_mode{};
  bool operator==(const ViewSettings&) const = default;
};
const json_io::Custom<ViewSettings>& describe(json_io::Type<ViewSettings>);
// The fields in written order: the writer's table.
const json_io::Record<ViewSettings>& view_settings_fields();

// "pdf", zoom 1.0, default table options, no window states, no category
// visibility, "editMode".
ViewSettings default_view_settings();

struct ShowFileSettings {
  double cue_scale = 0;
  double cue_destination_scale = 0;
  bool independant_numbers_for_cue_categories = false;
  std::vector<v0_9_6::NetworkDestination> network_destinations;
  std::vector<v0_10_2::TimerDefinition> timers;
  std::vector<WarningType> disabled_warning_types;
  bool operator==(const ShowFileSettings&) const = default;
};
const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>);

}  // namespace file_struct::v0_12_2

namespace file_struct::older {

// The user settings of 0.12.2 and 0.12.4, which differ only in their PDF
// export settings (0.12.4 adds "landscapePages" and makes it the default).
// The value-initialised record holds what the reader gives absent keys,
// except for "performanceLayout", which the reader fills with the default
// layout.
template <class Pdf>
struct UserSettingsWithViews {
  v0_12_2::ViewSettings view_settings{};
  v0_11_0::PerformanceLayout performance_layout;
  v0_11_0::PerformanceLayout widgets_window_layout;  // absent: no widgets
  Pdf pdf_export_settings{};                         // the schema's default
  v0_12_1::CsvExportSettings csv_export_settings{};
  bool disable_horizontal_snapping = false;
  bool disable_vertical_snapping = false;
  v0_9_4::PerformanceCueFollowMode performance_cue_follow_mode = v0_9_4::PerformanceCueFollowMode::alwaysFollow;
  double performance_cue_jump_position = 0.0;  // within 0.0 to 1.0
  bool operator==(const UserSettingsWithViews&) const = default;
};

namespace tolerant {

// A user object's keys looked up one by one; defined for the two schemas.
template <class User>
bool read_user_settings(json_io::Source& source, const json_io::Head& head, User& out);
template <class User>
void write_user_settings(json_io::Sink& sink, const User& value);

}  // namespace tolerant

template <class Pdf>
const json_io::Custom<UserSettingsWithViews<Pdf>>& describe(json_io::Type<UserSettingsWithViews<Pdf>>) {
  using U = UserSettingsWithViews<Pdf>;
  static constexpr json_io::Custom<U> custom{&tolerant::read_user_settings<U>, &tolerant::write_user_settings<U>};
  return custom;
}

// The default record of 0.12.2 and 0.12.4: both layouts the default one
// (a user read without "widgetsWindowLayout" has none there).
template <class User>
User default_user_with_views() {
  User settings;
  settings.performance_layout = v0_11_0::default_performance_layout();
  settings.widgets_window_layout = v0_11_0::default_performance_layout();
  return settings;
}

// The default map of 0.12.2 and 0.12.4: one user whose view settings show
// the built-in categories.
template <class User>
std::map<std::string, User> default_users_with_views() {
  User settings = default_user_with_views<User>();
  settings.view_settings.cue_category_visibility = default_category_visibility();
  return single_default_user(std::move(settings));
}

}  // namespace file_struct::older

namespace file_struct::v0_12_2 {

using UserSettings = older::UserSettingsWithViews<v0_12_0::PdfExportSettings>;

UserSettings default_user_settings();
std::map<std::string, UserSettings> default_user_settings_by_username();

using ShowFile = older::ShowByUser<v0_12_0::CueState, v0_10_2::CueCategory, UserSettings, ShowFileSettings,
                                   &default_user_settings_by_username>;
using EncodedShwFile = older::EncodedShwFile<ShowFile>;

}  // namespace file_struct::v0_12_2
