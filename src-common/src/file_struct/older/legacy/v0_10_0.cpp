/*
 * Describes the JSON fields of one user's settings and builds the map that holds the single
 * default user. The header passes that builder to ShowByUser as a template argument, so its
 * signature is part of that type.
 */
#include "file_struct/older/legacy/v0_10_0.hpp"

#include "file_struct/older/default_users.hpp"
#include "file_struct/older/field_runs.hpp"

namespace file_struct::v0_10_0 {

const json_io::Record<UserSettings>& describe(json_io::Type<UserSettings>) {
  using F = json_io::Field<UserSettings>;
  // The two fields added by this schema follow the shared runs, and both are defaulted, so neither
  // key has to be present.
  static constexpr auto fields =
      older::runs::join(older::runs::user_view<UserSettings>(), older::runs::widgets_window<UserSettings>(),
                        std::array{F::defaulted<&UserSettings::visible_cue_category_ids>("visibleCueCategoryIds"),
                                   F::defaulted<&UserSettings::show_view_mode>("showViewMode")});
  static constexpr json_io::Record<UserSettings> record{"UserSettings", fields};
  return record;
}

std::map<std::string, UserSettings> default_user_settings_by_username() {
  // The zoom of 1.0 and the empty widgets window state come from the member initializers; only the
  // layout and category list are filled in.
  UserSettings settings;
  settings.performance_layout = older::default_performance_layout<WidgetType>();
  settings.visible_cue_category_ids = older::default_category_ids();
  return older::single_default_user(std::move(settings));
}

}  // namespace file_struct::v0_10_0
