#pragma once
// Schema 0.12.1: the CSV export settings take the form the current schema
// keeps (a standard table and an ETC Eos list), and the show settings gain
// the jump position of the performance view.
#include <map>
#include <string>
#include <vector>

#include "file_struct/older/v0_12_0.hpp"

namespace file_struct::v0_12_1 {

// The current CSV export settings, read by their tolerant reader, which also
// takes the 0.12.0 form.
CsvExportSettings default_csv_export_settings();

using UserSettings = older::UserSettingsWithExports<CsvExportSettings, &default_csv_export_settings>;

UserSettings default_user_settings();
std::map<std::string, UserSettings> default_user_settings_by_username();

struct ShowFileSettings {
  double cue_scale = 0;
  double cue_destination_scale = 0;
  bool independant_numbers_for_cue_categories = false;
  v0_9_4::PerformanceCueFollowMode performance_cue_follow_mode{};
  double performance_cue_jump_position = 0.0;
  std::vector<v0_9_6::NetworkDestination> network_destinations;
  std::vector<v0_10_2::TimerDefinition> timers;
  bool operator==(const ShowFileSettings&) const = default;
};
const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>);

using ShowFile = older::ShowByUser<v0_12_0::CueState, v0_10_2::CueCategory, UserSettings, ShowFileSettings,
                                   &default_user_settings_by_username>;
using EncodedShwFile = older::EncodedShwFile<ShowFile>;

}  // namespace file_struct::v0_12_1
