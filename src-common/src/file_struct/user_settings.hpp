#pragma once
// Per-user settings kept inside the show, one record per user name; the
// name "__default__" is the user of a computer without a user name.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "file_struct/export_settings.hpp"
#include "file_struct/json_io/enumeration.hpp"
#include "file_struct/view_settings.hpp"
#include "file_struct/widgets.hpp"

namespace file_struct {

enum class PerformanceCueFollowMode : uint8_t { manualScrolling, jumpWhenOffScreen, pageByPage, alwaysFollow };
const json_io::UnitEnum<PerformanceCueFollowMode>& describe(json_io::Type<PerformanceCueFollowMode>);

inline constexpr std::string_view kDefaultUserName = "__default__";

// The value-initialised record is the default of a new user.
struct UserSettings {
  // Built out of line: inlined, the many members' clean-ups make GCC 12 see
  // uninitialised maps that are not there.
  UserSettings();

  ViewSettings view_settings;
  PerformanceLayout performance_layout;
  PerformanceLayout widgets_window_layout;
  PdfExportSettings pdf_export_settings;
  CsvExportSettings csv_export_settings;
  bool disable_horizontal_snapping = false;
  bool disable_vertical_snapping = false;
  PerformanceCueFollowMode performance_cue_follow_mode = PerformanceCueFollowMode::alwaysFollow;
  double performance_cue_jump_position = 0.0;  // 0 near the top of the view, 1 near the bottom
  std::optional<std::string> active_settings_section;
  bool operator==(const UserSettings&) const = default;
};
const json_io::Record<UserSettings>& describe(json_io::Type<UserSettings>);

using UserSettingsByUsername = std::map<std::string, UserSettings>;

// One entry, "__default__", with the default record.
UserSettingsByUsername default_user_settings_by_username();

}  // namespace file_struct
