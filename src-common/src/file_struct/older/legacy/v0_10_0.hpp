#pragma once
// Schema 0.10.0 (files of 0.10.1 too): settings per user name with a default
// user name beside them; each user has a view mode and a list of the
// categories it sees, and categories lose their own visibility flag.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file_struct/older/legacy/v0_9_6.hpp"

namespace file_struct::v0_10_0 {

using WidgetType = older::WidgetType<older::kWidgetsV0_10_0>;
using WidgetInstance = older::WidgetInstance<WidgetType>;
using PerformanceLayout = older::PerformanceLayout<WidgetType>;
// The same three view modes that the current schema keeps.
using ShowViewMode = v0_10_2::ShowViewMode;

struct UserSettings {
  v0_7_1::WindowType current_window{};
  double zoom_level = 1.0;
  v0_7_1::TableViewOptions table_view_options{};
  PerformanceLayout performance_layout;
  PerformanceLayout widgets_window_layout;  // absent: no widgets
  std::optional<v0_9_6::WidgetsWindowState> widgets_window_state;
  std::vector<uint32_t> visible_cue_category_ids;
  ShowViewMode show_view_mode{};
  bool operator==(const UserSettings&) const = default;
};
const json_io::Record<UserSettings>& describe(json_io::Type<UserSettings>);

// One user, "__default__": "pdf", zoom 1.0, the default performance layout,
// an empty widgets window layout, the built-in categories (1 to 4) visible,
// "editMode".
std::map<std::string, UserSettings> default_user_settings_by_username();

using ShowFileSettings = v0_9_6::ShowFileSettings;
using ShowFile = older::ShowByUser<v0_9_6::CueState, CueCategory, UserSettings, ShowFileSettings,
                                   &default_user_settings_by_username>;
using EncodedShwFile = older::EncodedShwFile<ShowFile>;

}  // namespace file_struct::v0_10_0
