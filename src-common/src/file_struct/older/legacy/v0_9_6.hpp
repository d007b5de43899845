#pragma once
// Schema 0.9.6: named network destinations replace the single OSC
// destination and an OSC extension names its destination; a cue gains a
// second page position; the widgets window gets a layout and a geometry.
#include <optional>
#include <vector>

#include "file_struct/older/legacy/v0_9_5.hpp"

namespace file_struct::v0_9_6 {

using CueExtensionData = older::CueExtension<v0_8_3::FlagExtensionData, v0_9_4::TimerExtensionData, OscExtensionData,
                                             v0_7_1::ClockExtensionData>;
using CueState = older::CueWithTwoPagePoints<CueExtensionData>;

struct UserSettings {
  v0_7_1::WindowType current_window{};
  double zoom_level = 0;
  v0_7_1::TableViewOptions table_view_options{};
  v0_9_5::PerformanceLayout performance_layout;
  v0_9_5::PerformanceLayout widgets_window_layout;  // absent: no widgets
  std::optional<WidgetsWindowState> widgets_window_state;
  bool operator==(const UserSettings&) const = default;
};
const json_io::Record<UserSettings>& describe(json_io::Type<UserSettings>);

using ShowFileSettings = older::SettingsWithDestinations<v0_9_4::TimerDefinition>;

using ShowFile = older::ShowWithUser<CueState, v0_9_2::CueCategory, UserSettings, ShowFileSettings>;
using EncodedShwFile = older::EncodedShwFile<ShowFile>;

}  // namespace file_struct::v0_9_6
