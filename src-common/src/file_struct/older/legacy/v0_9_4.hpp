#pragma once
// Schema 0.9.4: timers count up or down from a starting value, the show
// follows cues by a follow mode instead of "scrollOnGoNextCue", and a timer
// extension's display time may be negative.
#include <optional>
#include <string>
#include <vector>

#include "file_struct/older/kept_v0_10_2.hpp"
#include "file_struct/older/legacy/v0_9_3.hpp"

namespace file_struct::v0_9_4 {

using TimerDefinition = older::TimerDefinition<uint32_t>;
using CueExtensionData = older::CueExtension<v0_8_3::FlagExtensionData, TimerExtensionData, v0_7_1::OscExtensionData,
                                             v0_7_1::ClockExtensionData>;
using CueState = older::CueWithPagePoint<CueExtensionData>;

struct ShowFileSettings {
  double cue_scale = 0;
  double cue_destination_scale = 0;
  bool independant_numbers_for_cue_categories = false;
  PerformanceCueFollowMode performance_cue_follow_mode{};
  std::optional<std::string> destination_ip_address;
  std::optional<uint16_t> destination_port;
  std::vector<TimerDefinition> timers;
  bool operator==(const ShowFileSettings&) const = default;
};
const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>);

using ShowFile = older::ShowWithUser<CueState, v0_9_2::CueCategory, v0_9_3::UserSettings, ShowFileSettings>;
using EncodedShwFile = older::EncodedShwFile<ShowFile>;

}  // namespace file_struct::v0_9_4
