/*
 * Builds the user settings table of 0.11.0 from a shared run of fields and supplies its defaults
 * in a chain: the default layout fills both layouts of the default user, and that user fills the
 * default map.
 */
#include "file_struct/older/v0_11_0.hpp"

#include "file_struct/older/field_runs.hpp"

namespace file_struct::v0_11_0 {

const json_io::Record<UserSettings>& describe(json_io::Type<UserSettings>) {
  static constexpr auto fields = older::runs::user_view_with_visibility<UserSettings>();
  static constexpr json_io::Record<UserSettings> record{"UserSettings", fields};
  return record;
}

PerformanceLayout default_performance_layout() { return older::default_performance_layout<WidgetType>(); }

UserSettings default_user_settings() { return older::default_user_with_layouts<UserSettings>(); }

std::map<std::string, UserSettings> default_user_settings_by_username() {
  return older::default_users_seeing_default_categories(default_user_settings());
}

}  // namespace file_struct::v0_11_0
