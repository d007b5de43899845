#include "file_struct/older/v0_11_0.hpp"

namespace file_struct::v0_11_0 {

const json_io::Record<UserSettings>& describe(json_io::Type<UserSettings>) {
  using F = json_io::Field<UserSettings>;
  static constexpr F fields[] = {
      F::required<&UserSettings::current_window>("currentWindow"),
      F::required<&UserSettings::zoom_level>("zoomLevel"),
      F::required<&UserSettings::table_view_options>("tableViewOptions"),
      F::required<&UserSettings::performance_layout>("performanceLayout"),
      F::defaulted<&UserSettings::widgets_window_layout>("widgetsWindowLayout"),
      F::defaulted<&UserSettings::widgets_window_state>("widgetsWindowState"),
      F::defaulted<&UserSettings::cue_category_visibility>("cueCategoryVisibility"),
      F::defaulted<&UserSettings::show_view_mode>("showViewMode"),
  };
  static constexpr json_io::Record<UserSettings> record{"UserSettings", fields};
  return record;
}

PerformanceLayout default_performance_layout() { return older::default_performance_layout<WidgetType>(); }

UserSettings default_user_settings() { return older::default_user_with_layouts<UserSettings>(); }

std::map<std::string, UserSettings> default_user_settings_by_username() {
  return older::default_users_seeing_default_categories(default_user_settings());
}

}  // namespace file_struct::v0_11_0
