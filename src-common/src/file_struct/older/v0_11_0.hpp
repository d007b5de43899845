#pragma once
// Schema 0.11.0: the "timerList" widget, and per-user category visibility as
// a map from category id to "visible", "hidden" or "skipped" in place of the
// list of visible category ids. The widget records stay those of every later
// older schema.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file_struct/older/containers.hpp"
#include "file_struct/older/cues.hpp"
#include "file_struct/older/default_users.hpp"
#include "file_struct/older/kept_v0_10_2.hpp"
#include "file_struct/older/kept_v0_7_1.hpp"
#include "file_struct/older/numeric_key.hpp"
#include "file_struct/older/shows.hpp"
#include "file_struct/older/widgets.hpp"

namespace file_struct::v0_11_0 {

// Each extension name holds a list of extensions (as in 0.10.3).
using CueState = older::CueWithTwoPagePoints<std::vector<v0_10_2::CueExtensionData>>;

using WidgetType = older::WidgetType<older::kWidgetsV0_11_0>;
using WidgetInstance = older::WidgetInstance<WidgetType>;
using PerformanceLayout = older::PerformanceLayout<WidgetType>;

// Category id to its visibility for one user.
using CueCategoryVisibilityMap = std::map<uint32_t, CueCategoryVisibility>;

struct UserSettings {
  v0_7_1::WindowType current_window{};
  double zoom_level = 1.0;
  v0_7_1::TableViewOptions table_view_options{};
  PerformanceLayout performance_layout;
  PerformanceLayout widgets_window_layout;  // absent: no widgets
  std::optional<v0_9_6::WidgetsWindowState> widgets_window_state;
  CueCategoryVisibilityMap cue_category_visibility;
  v0_10_2::ShowViewMode show_view_mode{};
  bool operator==(const UserSettings&) const = default;
};
const json_io::Record<UserSettings>& describe(json_io::Type<UserSettings>);

// The default layout: GO button pair and a stopwatch on timer 0.
PerformanceLayout default_performance_layout();
// Both layouts the default one, no category visibility, "pdf", "editMode".
UserSettings default_user_settings();
// One user, "__default__", with the default settings and those categories.
std::map<std::string, UserSettings> default_user_settings_by_username();

using ShowFile = older::ShowByUser<CueState, v0_10_2::CueCategory, UserSettings, v0_10_2::ShowFileSettings,
                                   &default_user_settings_by_username>;
using EncodedShwFile = older::EncodedShwFile<ShowFile>;

}  // namespace file_struct::v0_11_0

namespace file_struct::older {

// The default record of 0.11.0 to 0.12.1: both layouts the default one, no
// category visibility, every other field its initial value.
template <class User>
User default_user_with_layouts() {
  User settings;
  settings.performance_layout = v0_11_0::default_performance_layout();
  settings.widgets_window_layout = v0_11_0::default_performance_layout();
  return settings;
}

}  // namespace file_struct::older
