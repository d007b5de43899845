/*
 * Describes the show settings of schema 0.9.4, using the same shared runs as 0.9.3 around its own
 * fields.
 */
#include "file_struct/older/legacy/v0_9_4.hpp"

#include "file_struct/older/field_runs.hpp"

namespace file_struct::v0_9_4 {

const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>) {
  using F = json_io::Field<ShowFileSettings>;
  using S = ShowFileSettings;
  // The required follow mode takes the place of "scrollOnGoNextCue", so the older key has no field
  // here and settings of 0.9.3 do not fit this record.
  static constexpr auto fields =
      older::runs::join(older::runs::show_settings_head<S>(),
                        std::array{F::required<&S::performance_cue_follow_mode>("performanceCueFollowMode")},
                        older::runs::osc_destination<S>(), std::array{F::required<&S::timers>("timers")});
  static constexpr json_io::Record<ShowFileSettings> record{"ShowFileSettings", fields};
  return record;
}

}  // namespace file_struct::v0_9_4
