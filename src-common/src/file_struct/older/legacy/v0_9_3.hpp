/*
 * Assembles the 0.9.3 show mostly from aliases that plug new parts into shared templates. The
 * timer extension goes into the cue extension and that into the cue, while the widget type goes
 * into the layout and that into the user settings; the show then joins both chains with the 0.9.2
 * categories.
 */
#pragma once
// Schema 0.9.3: the show gains timers; a timer extension names its timer, a
// stopwatch widget names the timer it shows, and the digital clock widget
// arrives.
#include <optional>
#include <string>
#include <vector>

#include "file_struct/older/legacy/v0_9_2.hpp"

namespace file_struct::v0_9_3 {

// Holds no starting value or counting direction; 0.9.4 switches to another TimerDefinition type
// for those, so the two are not interchangeable.
struct TimerDefinition {
  uint32_t id = 0;
  std::string name;
  std::string color;
  bool operator==(const TimerDefinition&) const = default;
};
const json_io::Record<TimerDefinition>& describe(json_io::Type<TimerDefinition>);

using TimerExtensionData = older::TimerExtension<uint32_t>;
using CueExtensionData = older::CueExtension<v0_8_3::FlagExtensionData, TimerExtensionData, v0_7_1::OscExtensionData,
                                             v0_7_1::ClockExtensionData>;
using CueState = older::CueWithPagePoint<CueExtensionData>;

using WidgetType = older::WidgetType<older::kWidgetsV0_9_3>;
using WidgetInstance = older::WidgetInstance<WidgetType>;
using PerformanceLayout = older::PerformanceLayout<WidgetType>;
using UserSettings = older::SingleUserSettings<PerformanceLayout>;

// Repeats the 0.8.5 members instead of deriving from that struct, so editing one version's
// settings leaves the other's unchanged.
struct ShowFileSettings {
  double cue_scale = 0;
  double cue_destination_scale = 0;
  bool independant_numbers_for_cue_categories = false;
  bool scroll_on_go_next_cue = false;
  std::optional<std::string> destination_ip_address;
  std::optional<uint16_t> destination_port;
  std::vector<TimerDefinition> timers;
  bool operator==(const ShowFileSettings&) const = default;
};
const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>);

using ShowFile = older::ShowWithUser<CueState, v0_9_2::CueCategory, UserSettings, ShowFileSettings>;
using EncodedShwFile = older::EncodedShwFile<ShowFile>;

}  // namespace file_struct::v0_9_3
