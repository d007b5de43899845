/*
 * Supplies the defaults of 0.12.1 and the field table of its show settings. The default user takes
 * its layouts from 0.11.0, and the default map is built from that user.
 */
#include "file_struct/older/v0_12_1.hpp"

#include "file_struct/older/field_runs.hpp"

namespace file_struct::v0_12_1 {

CsvExportSettings default_csv_export_settings() { return CsvExportSettings{}; }

UserSettings default_user_settings() { return older::default_user_with_layouts<UserSettings>(); }

std::map<std::string, UserSettings> default_user_settings_by_username() {
  return older::default_users_seeing_default_categories(default_user_settings());
}

const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>) {
  using F = json_io::Field<ShowFileSettings>;
  using S = ShowFileSettings;
  // Of the keys listed here only "performanceCueJumpPosition" may be absent; a file without the
  // follow mode, the network destinations or the timers is refused.
  static constexpr auto fields = older::runs::join(
      older::runs::show_settings_head<S>(),
      std::array{F::required<&S::performance_cue_follow_mode>("performanceCueFollowMode"),
                 F::defaulted<&S::performance_cue_jump_position>("performanceCueJumpPosition"),
                 F::required<&S::network_destinations>("networkDestinations"), F::required<&S::timers>("timers")});
  static constexpr json_io::Record<ShowFileSettings> record{"ShowFileSettings", fields};
  return record;
}

}  // namespace file_struct::v0_12_1
