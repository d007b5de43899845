/*
 * Describes the show settings of schema 0.8.5, built from shared runs around one field of its own.
 */
#include "file_struct/older/legacy/v0_8_5.hpp"

#include "file_struct/older/field_runs.hpp"

namespace file_struct::v0_8_5 {

const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>) {
  using F = json_io::Field<ShowFileSettings>;
  using S = ShowFileSettings;
  // The scroll flag is a required plain bool here, whereas the 0.8.3 window state holds it as a
  // std::optional.
  static constexpr auto fields = older::runs::join(
      older::runs::show_settings_head<S>(), std::array{F::required<&S::scroll_on_go_next_cue>("scrollOnGoNextCue")},
      older::runs::osc_destination<S>());
  static constexpr json_io::Record<ShowFileSettings> record{"ShowFileSettings", fields};
  return record;
}

}  // namespace file_struct::v0_8_5
