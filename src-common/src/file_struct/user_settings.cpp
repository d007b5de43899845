/*
 * Describes one user's settings as a JSON record and builds the map with the single default user.
 * Most keys may be absent and then take a default, so a stored user can lack them and still be
 * read. The map builder relies on the default constructor for the whole content of its entry.
 */
#include "file_struct/user_settings.hpp"

namespace file_struct {

const json_io::UnitEnum<PerformanceCueFollowMode>& describe(json_io::Type<PerformanceCueFollowMode>) {
  // Listed in enumerator order, so alwaysFollow (3) is the fourth tag; a change to one list needs
  // the same change in the other.
  static constexpr std::string_view tags[] = {"manualScrolling", "jumpWhenOffScreen", "pageByPage", "alwaysFollow"};
  static constexpr json_io::UnitEnum<PerformanceCueFollowMode> e{tags};
  return e;
}

UserSettings::UserSettings() = default;

const json_io::Record<UserSettings>& describe(json_io::Type<UserSettings>) {
  using F = json_io::Field<UserSettings>;
  // The two snapping flags are the exception: a user without either of them fails to read, even
  // though the members default to false.
  static constexpr F fields[] = {
      F::defaulted<&UserSettings::view_settings>("viewSettings"),
      F::defaulted<&UserSettings::performance_layout>("performanceLayout"),
      // A stored user without a widgets window layout has no widgets there.
      F::defaulted<&UserSettings::widgets_window_layout, &PerformanceLayout::empty>("widgetsWindowLayout"),
      F::defaulted<&UserSettings::pdf_export_settings>("pdfExportSettings"),
      F::defaulted<&UserSettings::csv_export_settings>("csvExportSettings"),
      F::required<&UserSettings::disable_horizontal_snapping>("disableHorizontalSnapping"),
      F::required<&UserSettings::disable_vertical_snapping>("disableVerticalSnapping"),
      F::defaulted<&UserSettings::performance_cue_follow_mode>("performanceCueFollowMode"),
      F::defaulted<&UserSettings::performance_cue_jump_position>("performanceCueJumpPosition"),
      F::defaulted<&UserSettings::active_settings_section>("activeSettingsSection"),
  };
  static constexpr json_io::Record<UserSettings> record{"UserSettings", fields};
  return record;
}

UserSettingsByUsername default_user_settings_by_username() {
  UserSettingsByUsername users;
  // Indexing a missing name inserts a default-constructed record, so nothing needs to be assigned.
  users[std::string(kDefaultUserName)];
  return users;
}

}  // namespace file_struct
