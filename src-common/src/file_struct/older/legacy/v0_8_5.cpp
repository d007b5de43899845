#include "file_struct/older/legacy/v0_8_5.hpp"

namespace file_struct::v0_8_5 {

const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>) {
  using F = json_io::Field<ShowFileSettings>;
  using S = ShowFileSettings;
  static constexpr F fields[] = {
      F::required<&S::cue_scale>("cueScale"),
      F::required<&S::cue_destination_scale>("cueDestinationScale"),
      F::required<&S::independant_numbers_for_cue_categories>("independantNumbersForCueCategories"),
      F::required<&S::scroll_on_go_next_cue>("scrollOnGoNextCue"),
      F::optional<&S::destination_ip_address>("destinationIpAddress"),
      F::optional<&S::destination_port>("destinationPort"),
  };
  static constexpr json_io::Record<ShowFileSettings> record{"ShowFileSettings", fields};
  return record;
}

}  // namespace file_struct::v0_8_5
