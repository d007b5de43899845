// Steps 0.9.2 to 0.9.6: timers arrive and extensions and stopwatches name
// one, timers gain a direction, new widget kinds, and named network
// destinations take the place of the single OSC destination.
#include "file_struct/migrations/steps_v0_11_0_to_v0_12_4.hpp"
#include "file_struct/migrations/upgrade/cue_conversion.hpp"
#include "file_struct/migrations/upgrade/steps.hpp"
#include "file_struct/migrations/upgrade/widget_kinds.hpp"

namespace file_struct::migrations {

namespace v0_9_2_to_v0_9_3 {
namespace {

// Only timers are rewritten here; the using line keeps the inherited overloads for the other kinds
// visible beside the new one.
struct ExtensionToV0_9_3 : UnchangedExtension<v0_9_3::CueExtensionData> {
  using UnchangedExtension::operator();
  // The final 0 is the timer id. It has to equal the id of the "Show" timer that
  // migrate_v0_9_2_to_v0_9_3 puts in the settings, or the cue would name a timer that does not
  // exist.
  v0_9_3::CueExtensionData operator()(v0_7_1::TimerExtensionData& timer) const {
    return {v0_9_3::TimerExtensionData{timer.command, timer.display_time, 0}};
  }
};

}  // namespace

v0_9_3::ShowFile migrate_v0_9_2_to_v0_9_3(v0_9_2::ShowFile show) {
  v0_8_5::ShowFileSettings& old = show.settings;
  // The show receives its first timer here, with id 0, whether or not a cue uses timers.
  // Extensions converted in this same step refer to it.
  v0_9_3::ShowFileSettings settings{old.cue_scale,
                                    old.cue_destination_scale,
                                    old.independant_numbers_for_cue_categories,
                                    old.scroll_on_go_next_cue,
                                    std::move(old.destination_ip_address),
                                    old.destination_port,
                                    {v0_9_3::TimerDefinition{0, "Show", "#7033FF"}}};
  // This reference and the one to the settings point into the show, which stays alive for the
  // whole function, so its parts can be moved out one by one.
  v0_8_5::UserSettings& user = show.user_settings;
  return v0_9_3::ShowFile{convert_all<v0_9_3::CueState>(std::move(show.cues),
                                                        [](v0_8_3::CueState cue) {
                                                          return with_each_extension_converted<v0_9_3::CueState>(
                                                              std::move(cue), ExtensionToV0_9_3{});
                                                        }),
                          std::move(show.cue_categories),
                          v0_9_3::UserSettings{user.current_window, user.zoom_level, user.table_view_options,
                                               convert_layout<v0_9_3::WidgetType>(std::move(user.performance_layout))},
                          std::move(settings)};
}

}  // namespace v0_9_2_to_v0_9_3

namespace v0_9_3_to_v0_9_4 {
namespace {

struct ExtensionToV0_9_4 : UnchangedExtension<v0_9_4::CueExtensionData> {
  using UnchangedExtension::operator();
  // The timer id is copied unchanged, and migrate_timer keeps the ids of the definitions too, so
  // the extension still names the same timer.
  v0_9_4::CueExtensionData operator()(v0_9_3::TimerExtensionData& timer) const {
    return {v0_9_4::TimerExtensionData{timer.command, widened(timer.display_time), timer.timer_id}};
  }
};

// Older timers had no direction, so each becomes one that counts up from 0 with negative values
// off. The timer {0, "Show", "#7033FF"} becomes {0, "Show", "#7033FF", countUp, 0, false}.
v0_9_4::TimerDefinition migrate_timer(v0_9_3::TimerDefinition timer) {
  return v0_9_4::TimerDefinition{
      timer.id, std::move(timer.name), std::move(timer.color), v0_9_4::TimerDirection::countUp, 0, false};
}

}  // namespace

v0_9_4::ShowFile migrate_v0_9_3_to_v0_9_4(v0_9_3::ShowFile show) {
  v0_9_3::ShowFileSettings& old = show.settings;
  // The yes-or-no scroll flag becomes a follow mode: true gives alwaysFollow and false gives
  // manualScrolling. A 0.8.3 window that stored no choice was set to true on its way to 0.8.5, so
  // it ends up as alwaysFollow.
  v0_9_4::ShowFileSettings settings{old.cue_scale,
                                    old.cue_destination_scale,
                                    old.independant_numbers_for_cue_categories,
                                    old.scroll_on_go_next_cue ? v0_9_4::PerformanceCueFollowMode::alwaysFollow
                                                              : v0_9_4::PerformanceCueFollowMode::manualScrolling,
                                    std::move(old.destination_ip_address),
                                    old.destination_port,
                                    convert_all<v0_9_4::TimerDefinition>(std::move(old.timers), &migrate_timer)};
  auto migrate_cue = [](v0_9_3::CueState cue) {
    return with_each_extension_converted<v0_9_4::CueState>(std::move(cue), ExtensionToV0_9_4{});
  };
  return v0_9_4::ShowFile{convert_all<v0_9_4::CueState>(std::move(show.cues), migrate_cue),
                          std::move(show.cue_categories), std::move(show.user_settings), std::move(settings)};
}

}  // namespace v0_9_3_to_v0_9_4

namespace v0_9_4_to_v0_9_5 {

// Only the widget type inside the user's layout differs between these versions, so the user
// settings are rebuilt around a converted layout and the rest is moved.
v0_9_5::ShowFile migrate_v0_9_4_to_v0_9_5(v0_9_4::ShowFile show) {
  v0_9_3::UserSettings& user = show.user_settings;
  return v0_9_5::ShowFile{std::move(show.cues), std::move(show.cue_categories),
                          v0_9_5::UserSettings{user.current_window, user.zoom_level, user.table_view_options,
                                               convert_layout<v0_9_5::WidgetType>(std::move(user.performance_layout))},
                          std::move(show.settings)};
}

}  // namespace v0_9_4_to_v0_9_5

namespace v0_9_5_to_v0_9_6 {
namespace {

// The one destination of a 0.9.6 show; OSC messages of older files go to it.
constexpr int32_t kFirstDestinationId = 1;

struct ExtensionToV0_9_6 : UnchangedExtension<v0_9_6::CueExtensionData> {
  using UnchangedExtension::operator();
  // The message text is moved unchanged. The id comes from the same constant as the destination
  // built in migrate_v0_9_5_to_v0_9_6, which keeps the two in agreement.
  v0_9_6::CueExtensionData operator()(v0_7_1::OscExtensionData& osc) const {
    return {v0_9_6::OscExtensionData{std::move(osc.send_string), kFirstDestinationId}};
  }
};

// Hands the whole extension map to migrate_cue_extensions, unlike the earlier steps of this file,
// which pass a converter for single extensions.
v0_9_6::CueState migrate_cue(v0_9_4::CueState cue) {
  return with_converted_extensions<v0_9_6::CueState>(std::move(cue), &migrate_cue_extensions);
}

}  // namespace

// Kept outside the unnamed namespace because steps.hpp declares it for use elsewhere.
std::map<std::string, v0_9_6::CueExtensionData> migrate_cue_extensions(
    std::map<std::string, v0_9_4::CueExtensionData> extensions) {
  return convert_extensions<v0_9_6::CueExtensionData>(std::move(extensions), ExtensionToV0_9_6{});
}

v0_9_6::ShowFile migrate_v0_9_5_to_v0_9_6(v0_9_5::ShowFile show) {
  v0_9_4::ShowFileSettings& old = show.settings;
  // The single address and port become a list with one named destination. It is created even when
  // no address was stored, since converted OSC messages refer to its id regardless.
  v0_9_6::ShowFileSettings settings{
      old.cue_scale,
      old.cue_destination_scale,
      old.independant_numbers_for_cue_categories,
      old.performance_cue_follow_mode,
      {v0_9_6::NetworkDestination{kFirstDestinationId, v0_9_6::default_network_destination_name(),
                                  std::move(old.destination_ip_address), old.destination_port}},
      std::move(old.timers)};
  v0_9_5::UserSettings& user = show.user_settings;
  // The widgets window is new in this version, so its layout is value-initialized and its state is
  // absent. The main layout needs no conversion and is simply moved.
  return v0_9_6::ShowFile{
      convert_all<v0_9_6::CueState>(std::move(show.cues), &migrate_cue), std::move(show.cue_categories),
      v0_9_6::UserSettings{user.current_window, user.zoom_level, user.table_view_options,
                           std::move(user.performance_layout), v0_9_5::PerformanceLayout{}, std::nullopt},
      std::move(settings)};
}

}  // namespace v0_9_5_to_v0_9_6

}  // namespace file_struct::migrations
