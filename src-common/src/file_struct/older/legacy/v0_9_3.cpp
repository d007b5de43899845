/*
 * Describes the timer definition and the show settings that hold a list of them, the two records
 * new in schema 0.9.3.
 */
#include "file_struct/older/legacy/v0_9_3.hpp"

#include "file_struct/older/field_runs.hpp"

namespace file_struct::v0_9_3 {

const json_io::Record<TimerDefinition>& describe(json_io::Type<TimerDefinition>) {
  using F = json_io::Field<TimerDefinition>;
  // A timer has no fallback values, so each entry must give all three keys.
  static constexpr F fields[] = {
      F::required<&TimerDefinition::id>("id"),
      F::required<&TimerDefinition::name>("name"),
      F::required<&TimerDefinition::color>("color"),
  };
  static constexpr json_io::Record<TimerDefinition> record{"TimerDefinition", fields};
  return record;
}

const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>) {
  using F = json_io::Field<ShowFileSettings>;
  using S = ShowFileSettings;
  // The timers come after the fields shared with 0.8.5 and are required: a show without timers
  // needs the key with an empty list.
  static constexpr auto fields = older::runs::join(
      older::runs::show_settings_head<S>(), std::array{F::required<&S::scroll_on_go_next_cue>("scrollOnGoNextCue")},
      older::runs::osc_destination<S>(), std::array{F::required<&S::timers>("timers")});
  static constexpr json_io::Record<ShowFileSettings> record{"ShowFileSettings", fields};
  return record;
}

}  // namespace file_struct::v0_9_3
