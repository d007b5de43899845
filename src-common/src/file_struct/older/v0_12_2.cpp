/*
 * Supplies the 0.12.2 pieces that are not templates: the field table of the show settings and the
 * default users, which the shared view-based templates fill in for this schema's UserSettings.
 */
#include "file_struct/older/v0_12_2.hpp"

#include "file_struct/older/field_runs.hpp"

namespace file_struct::v0_12_2 {

ViewSettings default_view_settings() { return {}; }

const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>) {
  using F = json_io::Field<ShowFileSettings>;
  using S = ShowFileSettings;
  // Joins the shared leading fields with this schema's own. Without "disabledWarningTypes" the
  // list is empty, while the other two keys must be present.
  static constexpr auto fields = older::runs::join(
      older::runs::show_settings_head<S>(),
      std::array{F::required<&S::network_destinations>("networkDestinations"), F::required<&S::timers>("timers"),
                 F::defaulted<&S::disabled_warning_types>("disabledWarningTypes")});
  static constexpr json_io::Record<ShowFileSettings> record{"ShowFileSettings", fields};
  return record;
}

UserSettings default_user_settings() { return older::default_user_with_views<UserSettings>(); }

std::map<std::string, UserSettings> default_user_settings_by_username() {
  return older::default_users_with_views<UserSettings>();
}

}  // namespace file_struct::v0_12_2
