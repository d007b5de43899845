#pragma once
// Records of schema 0.10.2 that every later schema up to 0.12.4 keeps: the
// cue extension kinds, the cue category, the timer and the show settings.
// The timer and the show settings have the shape of their 0.9.4 and 0.9.6
// forerunners, which are the same templates over other element types.
#include <cstdint>
#include <string>
#include <vector>

#include "file_struct/json_io/record.hpp"
#include "file_struct/older/extensions.hpp"
#include "file_struct/older/field_runs.hpp"
#include "file_struct/older/kept_v0_9.hpp"
#include "file_struct/older/reused_current.hpp"

namespace file_struct::older {

// 0.9.4 starts its timers at an unsigned 32-bit count, 0.10.2 at a signed
// 64-bit one.
template <class Start>
struct TimerDefinition {
  uint32_t id = 0;
  std::string name;
  std::string color;
  v0_9_4::TimerDirection direction{};  // absent: "countUp"
  Start starting_at = 0;
  bool allow_negative = false;
  bool operator==(const TimerDefinition&) const = default;
};

template <class Start>
const json_io::Record<TimerDefinition<Start>>& describe(json_io::Type<TimerDefinition<Start>>) {
  using R = TimerDefinition<Start>;
  using F = json_io::Field<R>;
  static constexpr F fields[] = {
      F::template required<&R::id>("id"),
      F::template required<&R::name>("name"),
      F::template required<&R::color>("color"),
      F::template defaulted<&R::direction>("direction"),
      F::template defaulted<&R::starting_at>("startingAt"),
      F::template defaulted<&R::allow_negative>("allowNegative"),
  };
  static constexpr json_io::Record<R> record{"TimerDefinition", fields};
  return record;
}

// The show settings from 0.9.6 to 0.12.0: network destinations and timers.
template <class Timer>
struct SettingsWithDestinations {
  double cue_scale = 0;
  double cue_destination_scale = 0;
  bool independant_numbers_for_cue_categories = false;
  v0_9_4::PerformanceCueFollowMode performance_cue_follow_mode{};
  std::vector<v0_9_6::NetworkDestination> network_destinations;
  std::vector<Timer> timers;
  bool operator==(const SettingsWithDestinations&) const = default;
};

template <class Timer>
const json_io::Record<SettingsWithDestinations<Timer>>& describe(json_io::Type<SettingsWithDestinations<Timer>>) {
  using R = SettingsWithDestinations<Timer>;
  using F = json_io::Field<R>;
  static constexpr auto fields =
      runs::join(runs::show_settings_head<R>(),
                 std::array{F::template required<&R::performance_cue_follow_mode>("performanceCueFollowMode"),
                            F::template required<&R::network_destinations>("networkDestinations"),
                            F::template required<&R::timers>("timers")});
  static constexpr json_io::Record<R> record{"ShowFileSettings", fields};
  return record;
}

}  // namespace file_struct::older

namespace file_struct::v0_10_0 {

// A cue category without its own visibility flag (0.10.0 moved visibility
// into the user settings); 0.10.2 and every later schema keep it.
struct CueCategory {
  uint32_t id = 0;
  std::string full_name;
  std::string short_hand;
  std::string color;
  v0_9_2::CueCategorySettings settings = v0_9_2::default_cue_category_settings();
  std::vector<std::string> default_cue_extensions;
  bool operator==(const CueCategory&) const = default;
};
const json_io::Record<CueCategory>& describe(json_io::Type<CueCategory>);

}  // namespace file_struct::v0_10_0

namespace file_struct::v0_10_2 {

using v0_10_0::CueCategory;
using CueExtensionData = older::CueExtension<v0_8_3::FlagExtensionData, v0_9_4::TimerExtensionData,
                                             v0_9_6::OscExtensionData, ClockExtensionData>;
using TimerDefinition = older::TimerDefinition<int64_t>;
using ShowFileSettings = older::SettingsWithDestinations<TimerDefinition>;

}  // namespace file_struct::v0_10_2
