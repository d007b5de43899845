/*
 * Maps the JSON keys of a cue category to its members; the first four keys are required, the last
 * two may be absent.
 */
#include "file_struct/older/kept_v0_10_2.hpp"

namespace file_struct::v0_10_0 {

const json_io::Record<CueCategory>& describe(json_io::Type<CueCategory>) {
  using F = json_io::Field<CueCategory>;
  // Absent settings come from the same function that initialises the member in the struct.
  static constexpr F fields[] = {
      F::required<&CueCategory::id>("id"),
      F::required<&CueCategory::full_name>("fullName"),
      F::required<&CueCategory::short_hand>("shortHand"),
      F::required<&CueCategory::color>("color"),
      F::defaulted<&CueCategory::settings, &v0_9_2::default_cue_category_settings>("settings"),
      F::defaulted<&CueCategory::default_cue_extensions>("defaultCueExtensions"),
  };
  static constexpr json_io::Record<CueCategory> record{"CueCategory", fields};
  return record;
}

}  // namespace file_struct::v0_10_0
